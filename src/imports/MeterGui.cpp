/*
 * Builds and runs the day sheet's meter import. One controller per page, found again by its object
 * name, lists the meters once through their drivers and fills a pop-up list with their names and
 * icons. Picking a row, or pressing the button when only one meter exists, starts an import.
 * m_busy keeps listing and importing from running twice while the idle hook lets events through as
 * a driver is awaited. During an import the window is disabled, the wait cursor is shown and the
 * sync timer is stopped; afterwards the timer is restarted and the page is re-entered when the
 * import began.
 */
#include "imports/MeterGui.h"

#include "daysheet/DaySheetPage.h"
#include "imports/MeterDriverHost.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>

namespace
{
// Looked up by button(); a page without this button makes openList anchor the pop-up at the page's
// top-left corner.
const char *const kButton = "cmdBGImport";

// The meter state of one window: the list, the pop-up and what an import needs.
class MeterController : public QObject
{
  public:
    // Parented to the page, so it goes when the page goes; the list is a child widget with popup
    // flags. On quit, Terminate goes to the drivers of the meters from the last listing.
    MeterController(DaySheetPage *page, QTimer *timer, QWidget *window)
        : QObject(page), m_page(page), m_timer(timer), m_window(window)
    {
        m_list = new QListWidget(page);
        m_list->setObjectName(QStringLiteral("ilstMeter"));
        m_list->setWindowFlags(Qt::Popup);
        m_list->setIconSize(QSize(32, 32));
        m_list->hide();
        // Clicks and activation both lead to importSelected, which ignores them while openList
        // sets the first row or while an import runs.
        connect(m_list, &QListWidget::itemClicked, this, [this] { importSelected(); });
        connect(m_list, &QListWidget::itemActivated, this, [this] { importSelected(); });
        connect(page, &DaySheetPage::meterImportRequested, this, [this] { openList(); });
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { TerminateMeterDrivers(m_meters); });
    }

    void list()
    {
        // A second call while a listing or import is under way returns at once.
        if (m_busy)
            return;
        // A driver that hangs must not freeze a shown window while the list is built.
        m_busy = true;
        // The hook only matters for a window already on screen; before it is shown there is
        // nothing to repaint.
        if (m_page->window()->isVisible())
            MeterDriverProcess::setIdleHook(
                [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); });
        m_meters = ListMeters();
        m_list->clear();
        for (const MeterEntry &m : m_meters)
            m_list->addItem(new QListWidgetItem(iconOf(m), m.name));
        // Width fits the widest name plus 24 px; height shows at most 8 rows plus 6 px. For
        // example, 3 meters with 20 px rows give 66 px, and 12 meters give 166 px with the rest
        // scrolled.
        m_list->setFixedSize(m_list->sizeHintForColumn(0) + 24,
                             qMin(8, int(m_meters.size())) * m_list->sizeHintForRow(0) + 6);
        MeterDriverProcess::setIdleHook({});
        m_busy = false;
        // The import button is shown only when at least one meter was found.
        m_page->setMeterImportVisible(!m_meters.isEmpty());
    }

  private:
    // The icon the driver writes into a temporary file (removed right after).
    QIcon iconOf(const MeterEntry &meter)
    {
        // A separate driver process per meter: Init without listing, then SaveMeterIcon into a
        // file path. Any failure gives a null icon, and the item still shows the name.
        MeterDriverProcess p(meter.path);
        if (!p.start())
            return {};
        const auto init = p.call(QStringLiteral("Init"), MeterInitArgs(false));
        if (!init.ok || !init.value.toBool())
            return {};
        // Opened and closed only so that the name exists; the driver writes to that path, and the
        // QTemporaryFile removes it when it goes out of scope.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/glykodo-meter-XXXXXX.tmp"));
        if (!file.open())
            return {};
        file.close();
        const auto saved =
            p.call(QStringLiteral("SaveMeterIcon"),
                   {{QStringLiteral("index"), meter.index}, {QStringLiteral("path"), file.fileName()}});
        p.end();
        QFile f(file.fileName());
        // The size is checked before reading, so an oversized icon is never loaded.
        if (!saved.ok || f.size() > kMeterMaxIcon || !f.open(QIODevice::ReadOnly))
            return {};
        QImage image;
        if (!image.loadFromData(f.readAll()))
            return {};
        return QIcon(QPixmap::fromImage(image));
    }

    QPushButton *button() const { return m_page->findChild<QPushButton *>(QLatin1String(kButton)); }

    void openList()
    {
        if (m_meters.isEmpty())
            return;
        // A single meter is imported straight away, without the pop-up.
        if (m_meters.size() == 1) {
            runImport(m_meters.first());
            return;
        }
        // Above the button, right-aligned with it; below it when the screen has no room above.
        QPushButton *b = button();
        // The anchor is the button's top-right corner in screen coordinates. For example, anchor y
        // = 30 and list height 166 give top = -138, so the list goes below: 30 + button height +
        // 2.
        const QPoint anchor = b ? b->mapToGlobal(QPoint(b->width(), 0)) : m_page->mapToGlobal(QPoint(0, 0));
        int top = anchor.y() - m_list->height() - 2;
        if (top < 0)
            top = anchor.y() + (b ? b->height() : 0) + 2;
        m_list->move(qMax(0, anchor.x() - m_list->width()), top);
        // Setting the current row may signal; importSelected must not take that as a choice.
        m_ignoreClick = true;
        m_list->setCurrentRow(0);
        m_ignoreClick = false;
        m_list->show();
        m_list->setFocus();
    }

    void importSelected()
    {
        if (m_ignoreClick || m_busy)
            return;
        const int row = m_list->currentRow();
        // currentRow is -1 when nothing is current.
        if (row < 0 || row >= m_meters.size())
            return;
        const MeterEntry meter = m_meters[row];
        hideList();
        runImport(meter);
    }

    void hideList()
    {
        m_list->hide();
        m_list->clearSelection();
    }

    void runImport(const MeterEntry &wanted)
    {
        // Two drivers offering one name: the first listed serves it.
        const MeterEntry *meter = FindMeter(m_meters, wanted.name);
        if (!meter || m_busy)
            return;
        m_busy = true;
        // Remembered so the timer is restarted only when it ran before or the import really began.
        const bool timerWasActive = m_timer && m_timer->isActive();
        QWidget *window = m_window ? m_window : m_page->window();
        bool started = false;
        MeterDriverProcess::setIdleHook(
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20); });
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs after MeterName. The timer is stopped first; if the day cannot be saved, the lambda
        // returns false, the import stops with error -1 and the window is never disabled.
        const MeterImportRun run = RunMeterImport(*meter, [&] {
            if (m_timer)
                m_timer->stop();
            // An import on top of an unsaved day would lose the edit: it does not start then.
            if (!m_page->saveIfChanged())
                return false;
            started = true;
            window->setEnabled(false);
            return true;
        });
        // Done on every way out, including when the window was never disabled.
        window->setEnabled(true);
        QApplication::restoreOverrideCursor();
        MeterDriverProcess::setIdleHook({});
        hideList();
        // The import may have written the shown day, so the page is entered again to reload it.
        if (started)
            m_page->enterPage();
        if (m_timer && (timerWasActive || started))
            m_timer->start();
        m_busy = false;
        // Only positive errors are shown; -1 means a stop without a message.
        if (run.error > 0)
            MessageBox::information(window, run.text + QStringLiteral(" - ") + QString::number(run.error));
    }

    DaySheetPage *m_page;
    QPointer<QTimer> m_timer;
    QWidget *m_window;
    QListWidget *m_list = nullptr;
    QVector<MeterEntry> m_meters;
    bool m_ignoreClick = false;
    bool m_busy = false;
};

// A direct child named "meterController" is reused, so a second Attach keeps the first timer and
// window and only lists again.
MeterController *controllerOf(DaySheetPage *page, QTimer *timer, QWidget *window)
{
    if (auto *o = page->findChild<QObject *>(QStringLiteral("meterController"), Qt::FindDirectChildrenOnly))
        return static_cast<MeterController *>(o);
    auto *c = new MeterController(page, timer, window);
    c->setObjectName(QStringLiteral("meterController"));
    return c;
}
} // namespace

void MeterGui::Attach(DaySheetPage *page, QTimer *tmrCeSync, QWidget *mainWindow)
{
    // Once, while the window loads and before the sync timer runs, so that no other work
    // meets the listing.
    controllerOf(page, tmrCeSync, mainWindow)->list();
}
