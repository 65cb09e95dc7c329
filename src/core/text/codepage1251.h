// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The program keeps every text as bytes in the Windows-1251 code page, exactly as
// the status page delivers them. These helpers are the only places where such
// bytes are lower-cased or meet Unicode (the screen, the keyboard, a terminal).
namespace varkon::text {

// Lower-cases one Windows-1251 byte: Latin A-Z and every Cyrillic capital; any other byte is returned unchanged.
unsigned char LowerByte1251(unsigned char byte) noexcept;

// Lower-cases a Windows-1251 text byte by byte with LowerByte1251; the length never changes.
std::string LowerCase1251(std::string_view text);

// LowerCase1251 written to out[0, text.size()), which may be text's own bytes.
void LowerCase1251To(std::string_view text, char* out) noexcept;

// Decodes Windows-1251 bytes to UTF-8 by the WHATWG windows-1251 index ($98 is U+0098); every byte decodes.
std::string Cp1251ToUtf8(std::string_view bytes);

// Encodes UTF-8 text to Windows-1251; a character the code page lacks, or a malformed UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// A UTF-8 text encoded to Windows-1251 without substitutes.
struct Cp1251Encoding {
    enum class Result { Exact, Unrepresentable, MalformedUtf8 };
    Result result = Result::Exact;
    std::string bytes; // the Windows-1251 bytes when Exact, otherwise empty
};

// Encodes UTF-8 text to Windows-1251 byte for byte: MalformedUtf8 for any malformed sequence, else Unrepresentable when a character has no byte in the code page.
Cp1251Encoding EncodeCp1251Exactly(std::string_view utf8);

// The Unicode code point of one Windows-1251 byte (the same index as Cp1251ToUtf8).
char32_t CodePointOf1251(unsigned char byte) noexcept;

// The Windows-1251 byte for a code point, or '?' when the code page has none.
unsigned char ByteOf1251(char32_t codePoint) noexcept;

} // namespace varkon::text
