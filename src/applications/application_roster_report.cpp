/*
 * Describes the printed roster as sections of positioned controls, all set up in the constructor.
 * The page header holds the column labels, title, date and page number, and the body holds the
 * fields of one roster row. The sections are filled first and then copied into the report, so a
 * control added to a local section after that would not print.
 */
#include "applications/application_roster_report.h"

ApplicationRosterReport::ApplicationRosterReport(const QString& title)
{
    using C = ReportControl;
    ReportSection header{QStringLiteral("PageHeader"), 0.87, {}};
    header.add(C::label(QStringLiteral("FirstNameLabel"), 0.24, 0.62, 1.12, 0.23, QStringLiteral("Name"), 12, true));
    header.add(C::label(QStringLiteral("LastNameLabel"), 1.73, 0.62, 1.05, 0.23, QStringLiteral("Teacher"), 12, true));
    header.add(C::label(QStringLiteral("Label1"), 2.90, 0.62, 0.62, 0.23, QStringLiteral("Grade"), 12, true));
    header.add(C::label(QStringLiteral("Label2"), 3.73, 0.62, 0.50, 0.23, QStringLiteral("Status"), 12, true));
    // Centred over its field although the two start apart: 4.63 plus half of 0.62 and 4.32 plus
    // half of 1.25 both come to about 4.94.
    header.add(C::label(QStringLiteral("Label3"), 4.63, 0.62, 0.62, 0.23, QStringLiteral("Method"), 12, true,
                        Qt::AlignHCenter));
    header.add(C::label(QStringLiteral("Label4"), 5.63, 0.62, 0.62, 0.23, QStringLiteral("Cert Date"), 12, true));
    header.add(C::label(QStringLiteral("Label5"), 6.52, 0.62, 0.83, 0.23, QStringLiteral("Change Date"), 12, true));
    header.add(C::label(QStringLiteral("Label6"), 7.59, 0.62, 0.46, 0.23, QStringLiteral("Select"), 12, true));
    // The title box: the roster's own title, handed over by the window (the list rows carry none).
    if (!title.isEmpty())
        header.add(C::label(QStringLiteral("ReportTitleField"), 0.24, 0.24, 6.23, 0.31, title, 16, false,
                            Qt::AlignHCenter));
    // Lies at the bottom edge of the column labels, 0.62 + 0.23 = 0.85, and just inside the
    // section height of 0.87.
    header.add(C::line(QStringLiteral("LineShape2"), 0.05, 0.85, 8.05, 0.85));
    header.add(C::dateLabel(QStringLiteral("DateLabel1"), 7.32, 0.24, 0.83, 0.21, 12));
    header.add(C::pageNumberLabel(QStringLiteral("PageNumberLabel1"), 7.69, 0.45, 0.62, 0.21, 12));
    header.add(C::label(QStringLiteral("Label7"), 6.89, 0.44, 0.75, 0.21, QStringLiteral("Page"), 12, false,
                        Qt::AlignRight));

    ReportSection body{QStringLiteral("Body"), 0.28, {}};
    // The tallest field sets the section height: 0.03 + 0.25 = 0.28. Raise both together.
    body.add(C::field(QStringLiteral("FirstNameField"), 0.24, 0.03, 1.25, 0.25, QStringLiteral("Name"), 12));
    body.add(C::field(QStringLiteral("TeacherField"), 1.66, 0.03, 1.12, 0.23, QStringLiteral("Teacher"), 12));
    body.add(C::field(QStringLiteral("GradeField"), 2.90, 0.03, 0.75, 0.23, QStringLiteral("Grade"), 12));
    body.add(C::field(QStringLiteral("StatusField"), 3.82, 0.02, 0.25, 0.23, QStringLiteral("Status"), 12, false,
                      Qt::AlignHCenter));
    body.add(C::field(QStringLiteral("MethodField"), 4.32, 0.03, 1.25, 0.23, QStringLiteral("Method"), 12, false,
                      Qt::AlignHCenter));
    body.add(C::field(QStringLiteral("CertDateField"), 5.64, 0.02, 0.83, 0.23, QStringLiteral("CertDate"), 12));
    body.add(C::field(QStringLiteral("ChangeDateField"), 6.53, 0.02, 1.00, 0.23, QStringLiteral("ChangeDate"), 12));
    body.add(C::field(QStringLiteral("SelectField"), 7.60, 0.02, 0.38, 0.23, QStringLiteral("Select"), 12));
    body.add(C::line(QStringLiteral("LineShape3"), 0.05, 0.23, 8.05, 0.23));

    PageHeader = header;
    PageFooter = ReportSection{QStringLiteral("PageFooter"), 0.34, {}};
    Groups.push_back(ReportGroup{QStringLiteral("detailGroup"), std::nullopt, body, std::nullopt});
}
