// GlykodoW: the connectivity probe started by Glykodo. It answers nothing yet; the dial-up
// state exchange comes with the online services.
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
