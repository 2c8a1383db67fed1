// Glykodo: a diabetes diary.
#include "app/frmMain.h"
#include "languages/mLanguageText.h"
#include "store/Settings.h"
#include "store/StartUp.h"
#include "ui/MessageBox.h"
#include "ui/ShellGui.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QWidget>

namespace
{
// Enlarges every window once by the big-font factor when it is first shown.
class BigFontFilter : public QObject
{
  public:
    using QObject::QObject;
    // Returns false so the event still reaches its widget. Only top-level windows are scaled.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow())
                ScaleFormForBigFonts(w);
        }
        return false;
    }
    static void ScaleFormForBigFonts(QWidget *form)
    {
        const double factor = Settings().bigFontFactor;
        // A factor of 1.0 leaves windows unchanged. The "zoomed" property keeps a window that is
        // hidden and shown again from growing twice. Example: factor 1.25 turns a 10 pt font into
        // 12.5 pt and a 400×300 window into 500×375.
        if (factor == 1.0 || form->property("zoomed").toBool())
            return;
        QFont f = form->font();
        f.setPointSizeF(f.pointSizeF() * factor);
        form->setFont(f);
        form->resize(form->size() * factor);
        form->setProperty("zoomed", true);
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glykodo"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersionText));
    QApplication::setDesktopFileName(QStringLiteral("glykodo"));
    // The event loop keeps running after the last window closes, so ending the program needs an
    // explicit quit.
    QApplication::setQuitOnLastWindowClosed(false);
    Shell::installDesktopHandler();

    const QStringList args = app.arguments();
    const QString folder = Paths::ResolveProgramFolder(args);
    // A program folder that cannot be written stops the start with a message naming the folder and
    // exit code 1.
    if (!StartUpSteps::WriteCheck(folder)) {
        MessageBox::critical(nullptr, GetLanguageText(619, QDir::toNativeSeparators(folder)));
        return 1;
    }
    // Installed on the application, the filter sees the show events of every window, including
    // those created later.
    app.installEventFilter(new BigFontFilter(&app));

    frmMain window;
    // A StartUp that declines ends with exit code 0 without entering the event loop.
    if (!window.StartUp(args))
        return 0;
    if (window.startMinimized())
        window.showMinimized();
    else
        window.show();
    return app.exec();
}
