/*
 * Sets or clears the change flag together with its moment from Clock, and builds the shown sheet's
 * key.
 */
#include "store/DaySheetState.h"

#include "store/Clock.h"
#include "store/MonthFile.h"

void DaySheetState::markChanged()
{
    m_changed = true;
    m_changeTime = Clock::now();
}

void DaySheetState::clearChanged()
{
    m_changed = false;
    m_changeTime = QDateTime();
}

QString DaySheetState::baseKey() const
{
    return SheetBaseKey(date.day(), sheet);
}
