#include "app/tform1.h"
#include "errorbox/error_box.h"
#include "fetch/endpoint.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const varkon::fetch::Endpoint server = varkon::fetch::StatusServerOrExit();
    varkon::errorbox::ErrorBox errors;
    varkon::app::TForm1 form(server, errors);
    form.show();
    return QApplication::exec();
}
