// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <string>
#include <utility>

namespace varkon::cli {
namespace {

// Starts from a fresh CommandLine, so options read before the faulty argument are dropped and the
// caller gets the defaults beside the error. The text is the bare reason; main adds the program's
// name and the usage text.
CommandLine UsageError(std::string error) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(error);
    return line;
}

// A decimal number of digits only, from minimum to maximum.
std::optional<long long> NumberIn(std::string_view value, long long minimum, long long maximum) {
    // Ten digits reach at most 9999999999, which a long long holds, so the loop needs no overflow
    // check. Leading zeros count towards the ten, and a bound of eleven digits would need this
    // limit raised too.
    if (value.empty() || value.size() > 10) return std::nullopt;
    long long number = 0;
    for (const char c : value) {
        // A sign, a space or a decimal point ends the reading here, so "-1", "+5" and "1.5" are
        // refused whole instead of being read in part.
        if (c < '0' || c > '9') return std::nullopt;
        // Each digit shifts the earlier ones up one place: "120" goes 1, 12, 120.
        number = number * 10 + (c - '0');
    }
    if (number < minimum || number > maximum) return std::nullopt;
    return number;
}

} // namespace

std::optional<int> SortColumnOf(std::string_view value) noexcept {
    // The length test comes first so that value[0] is not read from an empty text. A digit maps by
    // its distance from '0', so "3" gives 3; "5", "03" and an empty value go on to the lookup by
    // name.
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '4') return value[0] - '0';
    return list::ColumnNamed(value);
}

namespace {

// The help's lines, the same for both systems except where each names its own ways.
constexpr std::string_view kUsageHead =
    "Usage: varkon-players [--page FILE] [--filter TEXT] [--sort COLUMN] [--format tsv|json]\n"
    "                      [--timeout SECONDS] [--watch SECONDS [--count N]] [--friends [FILE]]\n"
    "Prints the player table of a status page response saved exactly as the server sent it,\n"
    "or, without --page, of the page fetched once from the status server\n";
constexpr std::string_view kExitStatus =
    "Exit status: 0 done, 1 the page could not be read or fetched, 2 a wrong call.\n";
// Breaks off inside the --filter entry, which each builder finishes with its system's own line
// about characters. An option added at the end here would split that entry.
constexpr std::string_view kPageOption =
    "\n"
    "Options:\n"
    "  --page FILE        read the response from FILE, or from standard input for -;\n"
    "                     at most 256 MiB, and an empty one is an error\n"
    "  --filter TEXT      show only players whose name contains TEXT, in any letter case;\n";
constexpr std::string_view kSortToWatchOptions =
    "  --sort COLUMN      0-4 or name, karma, kills, fame, guild: texts ascending with empty\n"
    "                     texts last, numbers greatest first; equal rows keep page order\n"
    "  --format FORMAT    tsv (the default) or json; TSV writes backslash, tab, LF and CR\n"
    "                     as \\\\ \\t \\n \\r and every other control character as \\xHH\n"
    "  --timeout SECONDS  give up a fetch whose name lookup, connection attempt or wait\n"
    "                     for the next bytes lasts longer (default 30, 0 waits forever)\n"
    "  --watch SECONDS    fetch every SECONDS (start to start, at least 1) and print one\n"
    "                     line per change: time (UTC), event (online on the first\n"
    "                     fetch, then joined or left), name, karma, kills, fame, guild;\n"
    "                     --filter picks the names watched, --sort orders each fetch's\n"
    "                     events; a failed fetch is one line on standard error and the\n";
// Leaves the parenthesis open: the next piece in each builder names the system's default file and
// closes it.
constexpr std::string_view kCountAndFriendsOptions =
    "  --count N          end the watch after N fetches\n"
    "  --friends [FILE]   only the players named in FILE, one UTF-8 name per line, exactly\n"
    "                     as the page has them (default: the friends file of the window,\n";
constexpr std::string_view kFriendsWatchLine = "                     with --watch, only friends' joins and leaves\n";
// Ends with the examples' heading, so a builder may add nothing but its example after it.
constexpr std::string_view kHelpTail = "  --version          show the program's name and version\n"
                                       "\n"
                                       "Examples:\n";

// The example's search text prints as "\"name\": \"Anna\",": the quotes around the name keep out
// longer names such as Annabel, which --filter Anna lets through.
std::string WindowsUsageText() {
    std::string text;
    for (const std::string_view piece :
         {kUsageHead, std::string_view("(set VARKON_STATUS_SERVER=HOST[:PORT] names another server).\n"), kExitStatus,
          std::string_view("Output to a file or a pipe is UTF-8: to read it in cmd, type chcp 65001 first.\n"),
          kPageOption, std::string_view("                     a character Windows-1251 lacks matches no name\n"),
          kSortToWatchOptions,
          std::string_view("                     watch goes on; Ctrl+C or Ctrl+Break ends it with status 0\n"),
          kCountAndFriendsOptions, std::string_view("                     %APPDATA%\\Varkon status\\friends.txt);\n"),
          kFriendsWatchLine, std::string_view("  --help, -h, /?     show this text\n"), kHelpTail,
          std::string_view("  Write down in a file when Anna comes or goes:\n"
                           "  varkon-players --watch 60 --filter Anna --format json ^\n"
                           "    | findstr /C:\"\\\"name\\\": \\\"Anna\\\",\" >> \"%APPDATA%\\anna.txt\"\n")})
        text += piece;
    return text;
}

// The tabs on both sides make grep match the whole name field of a TSV line, not a part of it as
// --filter does. With --line-buffered each event is passed on at once instead of waiting for a
// full buffer.
std::string PosixUsageText() {
    std::string text;
    for (const std::string_view piece :
         {kUsageHead, std::string_view("(VARKON_STATUS_SERVER=HOST[:PORT] names another server).\n"), kExitStatus,
          kPageOption,
          std::string_view("                     TEXT is UTF-8, and a character Windows-1251 lacks matches no name\n"),
          kSortToWatchOptions,
          std::string_view("                     watch goes on; SIGINT or SIGTERM ends it with status 0\n"),
          kCountAndFriendsOptions,
          std::string_view("                     varkon-status/friends.txt in the user's configuration folder);\n"),
          kFriendsWatchLine, std::string_view("  --help             show this text\n"), kHelpTail,
          std::string_view("  Tell when Anna comes or goes:\n"
                           "  varkon-players --watch 60 --filter Anna | grep --line-buffered -P '\\tAnna\\t'\n")})
        text += piece;
    return text;
}

} // namespace

// Both texts are built on the first call, whichever style is asked for, and kept for the rest of
// the run, so the returned view stays valid after the call.
std::string_view UsageText(HelpStyle style) {
    static const std::string windows = WindowsUsageText();
    static const std::string posix = PosixUsageText();
    return style == HelpStyle::Windows ? windows : posix;
}

// Walks the arguments once and returns at the first help, version or error: "--count 0 --help"
// reports the count, while "--help --count 0" shows the help. Rules that join two options wait
// until the loop is done.
CommandLine ParseCommandLine(std::span<const std::string_view> args, HelpStyle style) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        // Compared before any "=" is split off, so "--help=x" is no call for help and ends as an
        // unknown option.
        if (option == "--help" || (style == HelpStyle::Windows && (option == "-h" || option == "/?"))) {
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (option == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        }
        std::optional<std::string_view> attached;
        // Only the first "=" splits, so "--filter=a=b" gives the value "a=b". An attached empty
        // value still counts as given: "--filter=" sets an empty filter and does not take the next
        // argument.
        if (const std::size_t equals = option.find('='); option.starts_with("--") && equals != std::string_view::npos) {
            attached = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        if (option == "--friends") {
            // The file is optional: a next argument that is no option names it.
            if (attached)
                line.options.friendsPath = std::string(*attached);
            else if (i + 1 < args.size() && !args[i + 1].starts_with("-"))
                line.options.friendsPath = std::string(args[++i]);
            else
                line.options.friendsPath = std::string();
            // Without this, "--friends=" would leave the same empty path as a bare "--friends" and
            // quietly read the default file.
            if (attached && attached->empty()) return UsageError("option '--friends' needs a file name after '='");
            continue;
        }
        // Names are checked before a value is looked for, so an unknown last option is reported as
        // unknown, not as lacking a value. A new option with a value needs its name here and a
        // branch below.
        if (option != "--page" && option != "--filter" && option != "--sort" && option != "--format" &&
            option != "--timeout" && option != "--watch" && option != "--count")
            return UsageError(option.starts_with("-") ? "unknown option '" + std::string(option) + "'"
                                                      : "unexpected argument '" + std::string(option) + "'");

        // The next argument is taken even when it starts with "-": "--page -" needs this for
        // standard input, and "--filter --help" looks for that text.
        std::string_view value;
        if (attached)
            value = *attached;
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return UsageError("option '" + std::string(option) + "' needs a value");

        if (option == "--page") {
            if (value.empty()) return UsageError("option '--page' needs a file name");
            line.options.pagePath = std::string(value);
        } else if (option == "--filter") {
            // Only malformed UTF-8 is an error here; text with a character Windows-1251 lacks is
            // accepted and matches no name, as the help says.
            line.options.filter = list::FilterOfUtf8(value);
            if (line.options.filter.kind == list::NameFilter::Kind::MalformedUtf8)
                return UsageError("the text of '--filter' is not valid UTF-8");
        } else if (option == "--sort") {
            const std::optional<int> column = SortColumnOf(value);
            if (!column) return UsageError("no such column '" + std::string(value) + "'");
            line.options.sortColumn = *column;
        } else if (option == "--timeout") {
            // Zero is allowed here, unlike for --watch and --count, because it stands for waiting
            // forever.
            const std::optional<long long> seconds = NumberIn(value, 0, kMaxSeconds);
            if (!seconds)
                return UsageError("'--timeout' takes whole seconds from 0 to " + std::to_string(kMaxSeconds) +
                                  ", not '" + std::string(value) + "'");
            line.options.timeoutSeconds = static_cast<int>(*seconds);
        } else if (option == "--watch") {
            // The least value is 1 because a watchSeconds of 0 means that no watch was asked for.
            const std::optional<long long> seconds = NumberIn(value, 1, kMaxSeconds);
            if (!seconds)
                return UsageError("'--watch' takes whole seconds from 1 to " + std::to_string(kMaxSeconds) + ", not '" +
                                  std::string(value) + "'");
            line.options.watchSeconds = static_cast<int>(*seconds);
        } else if (option == "--count") {
            const std::optional<long long> count = NumberIn(value, 1, kMaxCount);
            if (!count)
                return UsageError("'--count' takes a number of fetches from 1 to " + std::to_string(kMaxCount) +
                                  ", not '" + std::string(value) + "'");
            line.options.count = *count;
        } else if (value == "tsv") {
            // Just --format reaches these last branches, as the other names were handled above, so
            // the value alone is compared, with its letter case.
            line.options.format = OutputFormat::Tsv;
        } else if (value == "json") {
            line.options.format = OutputFormat::Json;
        } else {
            return UsageError("no such format '" + std::string(value) + "'");
        }
    }
    // Checked after the loop, so the two options clash in either order.
    if (line.options.watchSeconds > 0 && line.options.pagePath)
        return UsageError("'--watch' fetches from the status server and cannot read '--page'");
    // A count above 0 means --count was given, since 0 is refused as its value. "--count 5 --watch
    // 60" passes, as the watch is known by now.
    if (line.options.count > 0 && line.options.watchSeconds == 0)
        return UsageError("'--count' counts the fetches of '--watch'");
    return line;
}

} // namespace varkon::cli
