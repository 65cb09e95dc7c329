#include "app/tform1.h"
#include "errorbox/error_box.h"
#include "fetch/endpoint.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Read before the display is opened, so that a bad setting is reported even without one.
    const varkon::fetch::Endpoint server = varkon::fetch::StatusServerOrExit();
    QApplication application(argc, argv);
    varkon::errorbox::ErrorBox errors;
    varkon::app::TForm1 form(server, errors);
    form.show();
    return QApplication::exec();
}
