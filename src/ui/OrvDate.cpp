/*
 * A date entry widget that draws the text of its DateFieldModel and turns keys and mouse events
 * into model calls. Editing calls return a Result that goes through apply(), which beeps when
 * asked, restarts the caret blink, repaints and emits Change when the text changed. A QBasicTimer
 * toggles the caret marker while the field has focus. F4 or a double-click can open frmKalender
 * modally; a date picked there is written into the model. Leaving the field or pressing Return
 * calls finishEditing.
 */
#include "ui/OrvDate.h"

#include "store/Clock.h"
#include "ui/frmKalender.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace
{
// Half a blink cycle: the marker is toggled every 450 ms, so it is visible for 450 ms out of each
// 900 ms.
constexpr int kBlinkMs = 450;
// Extra horizontal inset in pixels, beyond the frame width, used by the text area, the size hint
// and the paint clip.
constexpr int kPadding = 4;

// The mask with digits for letters: the width a full date takes.
QString maskSample(const DateMask &mask)
{
    // A pattern such as dd.MM.yyyy becomes 00.00.0000. Digits are measured because the text shown
    // is digits, not the letters of the pattern.
    QString sample = mask.pattern();
    for (QChar &c : sample)
        if (c.isLetter())
            c = QLatin1Char('0');
    return sample;
}
} // namespace

OrvDate::OrvDate(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // With input methods off, every typed character arrives as a plain key event with text, which
    // keyPressEvent feeds to the model.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Doppelklick oder F4 für Kalenderauswahl"));
    // A new field starts on today's date from Clock, with the caret at the first position.
    m_model.setDate(Clock::today());
    m_model.setCaret(0);
}

void OrvDate::apply(const DateFieldModel::Result &r)
{
    if (r.beep)
        QApplication::beep();
    // Restarting the blink keeps the marker solid right after each edit or caret move instead of
    // leaving it hidden for part of a cycle.
    restartBlink();
    update();
    if (r.changed)
        emit Change();
}

void OrvDate::setText(const QString &text)
{
    // Change is only emitted when the model reports a real change, so setting the same text twice
    // signals once.
    const bool changed = m_model.setText(text);
    update();
    if (changed)
        emit Change();
}

void OrvDate::setDatum(const QDate &d)
{
    const bool changed = m_model.setDate(d);
    update();
    if (changed)
        emit Change();
}

void OrvDate::setJahrhundert(bool fourDigits)
{
    m_model.setCentury(fourDigits);
    // The century setting changes the mask length and so the width sizeHint reports;
    // updateGeometry lets layouts pick that up.
    updateGeometry();
    update();
}

void OrvDate::setLocked(bool on)
{
    m_locked = on;
    update();
}

void OrvDate::setSelStart(int pos)
{
    m_model.setCaret(pos);
    update();
}

void OrvDate::setSelLength(int length)
{
    // Keeps the current selection start and only changes its length.
    m_model.setSelection(m_model.selStart(), length);
    update();
}

void OrvDate::setSelectionColor(const QColor &c)
{
    m_selectionColor = c;
    update();
}

void OrvDate::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    update();
}

bool OrvDate::ShowKalender()
{
    // The flag stops a second calendar from opening while one is already running its modal loop. A
    // locked or disabled field never opens one.
    if (m_kalenderOpen || m_locked || !isEnabled())
        return false;
    m_kalenderOpen = true;
    frmKalender dlg(window());
    // A field that is empty or half typed has an invalid date, so the calendar opens on today
    // instead.
    dlg.setStartDate(datum().isValid() ? datum() : Clock::today());
    const bool accepted = dlg.exec() == QDialog::Accepted;
    m_kalenderOpen = false;
    // A cancelled dialog, or one that returns the date already in the field, leaves the model
    // untouched and reports false.
    if (!accepted || dlg.date() == datum())
        return false;
    const bool changed = m_model.setDate(dlg.date());
    update();
    if (changed)
        emit Change();
    return changed;
}

void OrvDate::copy()
{
    // With nothing selected the whole date is copied; that is what the user means.
    const QString t = m_model.selLength() > 0 ? m_model.selText() : m_model.text();
    // An empty field leaves the clipboard unchanged.
    if (!t.isEmpty())
        QApplication::clipboard()->setText(t);
}

void OrvDate::paste()
{
    apply(m_model.paste(QApplication::clipboard()->text()));
}

void OrvDate::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    const int key = event->key();

    // Clipboard and select-all shortcuts are checked before the key switch and the typed-text
    // path, so Ctrl+C or Ctrl+V are never typed as characters. Copy also works on a locked field.
    if (event->matches(QKeySequence::Copy) || (ctrl && key == Qt::Key_Insert)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Paste) || (shift && key == Qt::Key_Insert)) {
        if (!m_locked)
            paste();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_model.selectAll();
        apply({});
        return;
    }
    switch (key) {
    case Qt::Key_F4:
        if (m_kalender == 1 || m_kalender == 3)
            ShowKalender();
        return;
    case Qt::Key_Left:
        m_model.moveLeft(ctrl, shift);
        apply({});
        return;
    case Qt::Key_Right:
        m_model.moveRight(ctrl, shift);
        apply({});
        return;
    case Qt::Key_Home:
        // Home and End use the Ctrl variant of the caret moves.
        m_model.moveLeft(true, shift);
        apply({});
        return;
    case Qt::Key_End:
        m_model.moveRight(true, shift);
        apply({});
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_locked)
            apply(m_model.step(key == Qt::Key_Up ? 1 : -1));
        return;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Only keypad plus and minus step the date part. The main-keyboard keys break out to the
        // typed-character path below.
        if (keypad) {
            if (!m_locked)
                apply(m_model.step(key == Qt::Key_Plus ? 1 : -1));
            return;
        }
        break;
    case Qt::Key_Delete:
        if (!m_locked)
            apply(m_model.clear());
        return;
    case Qt::Key_Backspace:
        if (!m_locked)
            apply(m_model.backspace());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Leave the field in a valid state, then let the dialog's default button act.
        if (m_model.finishEditing()) {
            update();
            emit Change();
        }
        // Ignoring the event passes Return on to the parent, after the model has been brought into
        // a finished state.
        event->ignore();
        return;
    default:
        break;
    }
    const QString t = event->text();
    // Only a single printable character typed without Ctrl reaches the model. On a locked field it
    // beeps instead, while Delete, Backspace and stepping are ignored silently.
    if (!ctrl && t.size() == 1 && t.at(0).isPrint()) {
        if (m_locked)
            QApplication::beep();
        else
            apply(m_model.typeChar(t.at(0)));
        return;
    }
    QWidget::keyPressEvent(event);
}

void OrvDate::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Shift extends the selection from the current anchor instead of moving the caret alone.
        m_model.setCaret(positionAt(int(event->position().x())), event->modifiers() & Qt::ShiftModifier);
        apply({});
    }
    QWidget::mousePressEvent(event);
}

void OrvDate::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        // While dragging with the left button held, each move extends the selection to the
        // character under the pointer.
        m_model.setCaret(positionAt(int(event->position().x())), true);
        apply({});
    }
    QWidget::mouseMoveEvent(event);
}

void OrvDate::mouseReleaseEvent(QMouseEvent *event)
{
    // Click is only emitted when the button is released inside the field, so a drag that ends
    // outside does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
    QWidget::mouseReleaseEvent(event);
}

void OrvDate::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // DblClick is emitted whatever the calendar mode is; only modes 2 and 3 also open the
    // calendar.
    emit DblClick();
    if (m_kalender == 2 || m_kalender == 3)
        ShowKalender();
}

void OrvDate::focusInEvent(QFocusEvent *event)
{
    // Entering by Tab or Backtab puts the caret at the start. Other focus reasons keep the caret
    // where it was, such as where a click placed it.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_model.setCaret(0);
    restartBlink();
    update();
    QWidget::focusInEvent(event);
}

void OrvDate::focusOutEvent(QFocusEvent *event)
{
    // The timer is stopped and the marker hidden, so an unfocused field shows no caret.
    m_blink.stop();
    m_markerOn = false;
    // A half-typed or impossible date never leaves the field; switching to another
    // window or opening the calendar is not leaving it.
    const Qt::FocusReason r = event->reason();
    if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && m_model.finishEditing())
        emit Change();
    update();
    QWidget::focusOutEvent(event);
}

void OrvDate::restartBlink()
{
    // An unfocused field never starts the timer. start() on a running QBasicTimer restarts it, so
    // the full interval begins again from now.
    if (!hasFocus())
        return;
    m_markerOn = true;
    m_blink.start(kBlinkMs, this);
}

void OrvDate::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_markerOn = !m_markerOn;
        update();
        return;
    }
    QWidget::timerEvent(event);
}

void OrvDate::changeEvent(QEvent *event)
{
    // sizeHint depends on font metrics, so a font change must reach the layout.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

QRect OrvDate::textRect() const
{
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // Inset by the frame width on all sides and by kPadding more on the left and right.
    return rect().adjusted(fw + kPadding, fw, -fw - kPadding, -fw);
}

int OrvDate::textLeft() const
{
    const QRect r = textRect();
    // Aligned by the full mask, so the digits stay put while a date is typed.
    const int w = fontMetrics().horizontalAdvance(maskSample(m_model.mask()));
    if (m_alignment & Qt::AlignRight)
        return r.right() + 1 - w;
    if (m_alignment & Qt::AlignHCenter)
        return r.left() + (r.width() - w) / 2;
    return r.left();
}

int OrvDate::positionAt(int x) const
{
    const QString t = m_model.text();
    const QFontMetrics fm = fontMetrics();
    const int left = textLeft();
    for (int i = 0; i < t.size(); ++i) {
        // Returns the first index whose character midpoint lies right of x, so a click on the left
        // half of a character puts the caret before it. With 8 px digits and left = 10, x = 15
        // passes the first midpoint (14) and stops at the second (22), giving 1.
        const int mid = left + fm.horizontalAdvance(t.left(i)) + fm.horizontalAdvance(t.at(i)) / 2;
        if (x < mid)
            return i;
    }
    return t.size();
}

QSize OrvDate::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // The width of the full mask plus frame and padding on both sides and 6 px more. The height is
    // the font height plus the frames and 8 px.
    return QSize(fm.horizontalAdvance(maskSample(m_model.mask())) + 2 * (fw + kPadding) + 6,
                 fm.height() + 2 * fw + 8);
}

QSize OrvDate::minimumSizeHint() const
{
    // Equal to sizeHint, so layouts never shrink the field below the width of a full date.
    return sizeHint();
}

void OrvDate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    frame.midLineWidth = 0;
    // The style draws the same sunken line-edit panel as a normal text field, marked read-only
    // when the field is locked.
    frame.state |= QStyle::State_Sunken;
    if (m_locked)
        frame.state |= QStyle::State_ReadOnly;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &p, this);

    const QRect r = textRect();
    const QFontMetrics fm = fontMetrics();
    const QString t = m_model.text();
    const int left = textLeft();
    // The baseline centres one line of font height vertically in the text area.
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    const int top = baseline - fm.ascent();
    // The clip reaches into the horizontal padding, so a caret after the last character is not cut
    // off.
    p.setClipRect(r.adjusted(-kPadding, 0, kPadding, 0));

    const int s0 = m_model.selStart();
    const int s1 = s0 + m_model.selLength();
    // A selection is only highlighted while the field has focus.
    if (s1 > s0 && hasFocus()) {
        const int x0 = left + fm.horizontalAdvance(t.left(s0));
        const int x1 = left + fm.horizontalAdvance(t.left(s1));
        p.fillRect(QRect(x0, top, x1 - x0, fm.height()), m_selectionColor);
    }
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(left, baseline, t);

    // The rest of the mask as a faint guide while a date is being typed.
    const QString pattern = m_model.mask().pattern();
    // The guide shows the part of the mask after the typed text while focused, and the whole mask
    // when the field is empty.
    if (t.size() < pattern.size() && (hasFocus() || t.isEmpty())) {
        QColor guide = palette().color(QPalette::PlaceholderText);
        p.setPen(guide);
        p.drawText(left + fm.horizontalAdvance(t), baseline, pattern.mid(t.size()));
    }

    if (hasFocus() && m_markerOn && !m_locked) {
        const int c = m_model.caret();
        const int x = left + fm.horizontalAdvance(t.left(c));
        // The underline covers the character under the caret. At the end of the text it takes the
        // width of a digit. A 1 px bar at the left edge completes the marker.
        const int w = c < t.size() ? fm.horizontalAdvance(t.at(c)) : fm.horizontalAdvance(QLatin1Char('0'));
        p.fillRect(QRect(x, top + fm.height() - 1, w, 2), palette().color(QPalette::Text));
        p.fillRect(QRect(x, top, 1, fm.height()), palette().color(QPalette::Text));
    }
}
