/*
 * Keeps a copy of the account fields held in the App object, so that they can be put back after
 * other work has overwritten them.
 */
#include "till/student_buffer.h"

#include "app/app.h"

#include <array>

namespace {

// take() and restore() match texts to fields by position alone, so both must use this one list.
// The array size has to equal the number of entries: a larger size would leave null pointers that
// both methods dereference.
std::array<QString*, 31> fields(App& a)
{
    return {&a.ID,         &a.Last,          &a.First,         &a.Teacher,   &a.Grade,
            &a.Track,      &a.Status,        &a.Balance,       &a.Lunches,   &a.Breakfasts,
            &a.Snacks,     &a.Milks,         &a.Ala_Carte,     &a.Deposit_Total,
            &a.Last_Deposit, &a.Last_Deposit_Date, &a.Last_Transaction_Date, &a.Blocked,
            &a.Marked,     &a.Address,       &a.City,          &a.ST,        &a.Zip,
            &a.Phone,      &a.email,         &a.PIN,           &a.Notes,     &a.Extra,
            &a.Birthdate,  &a.EnrollmentDate, &a.FamID};
}

}  // namespace

StudentBuffer StudentBuffer::take()
{
    StudentBuffer b;
    App& a = app();
    for (QString* f : fields(a))
        b.m_texts << *f;
    b.m_pict = a.pict;
    return b;
}

void StudentBuffer::restore() const
{
    App& a = app();
    const auto all = fields(a);
    // Stops at the shorter of the two lists, so a buffer without texts leaves the text fields
    // alone.
    for (size_t i = 0; i < all.size() && i < static_cast<size_t>(m_texts.size()); ++i)
        *all[i] = m_texts[static_cast<int>(i)];
    a.pict = m_pict;
}
