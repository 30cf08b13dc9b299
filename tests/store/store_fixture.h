#pragma once

#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QBuffer>
#include <QImage>
#include <ostream>

// Readable values in failure reports.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// A fresh data file with helpers to put accounts and families into it.
class StoreFixture : public AppFixture {
protected:
    void SetUp() override { openNewDataFile(); }

    VRN& rdb() { return *a().RDB; }

    // One Students row; unnamed columns stay NULL.
    void addStudent(qint64 id, const QString& last, const QString& first, const QVector<std::pair<QString, QVariant>>& more = {})
    {
        insertRow(QStringLiteral("Students"), {{QStringLiteral("ID"), id}, {QStringLiteral("Last"), last}, {QStringLiteral("First"), first}},
                  more);
    }

    void addFamily(qint64 id, const QString& last, const QString& members, const QVector<std::pair<QString, QVariant>>& more = {})
    {
        insertRow(QStringLiteral("Families"),
                  {{QStringLiteral("FamilyID"), id}, {QStringLiteral("Last"), last}, {QStringLiteral("Students"), members}}, more);
    }

    // One row of the named columns, every value bound.
    void insertRow(const QString& table, const QVector<std::pair<QString, QVariant>>& columns,
                   const QVector<std::pair<QString, QVariant>>& more)
    {
        QStringList names;
        QStringList marks;
        QVector<QVariant> values;
        for (const auto& [n, v] : columns + more) {
            names << n;
            marks << QStringLiteral("?");
            values << v;
        }
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')), values);
    }

    // One row of a belonging of the store's list under the number, as the program writes it (a
    // member list: another household's list naming it; a link: an account naming it).
    void plantBelonging(const VRN::Belonging& b, qint64 number)
    {
        static int serial = 0;
        ++serial;
        if (b.form == VRN::Belonging::Form::MemberList)
            insertRow(b.table, {{QStringLiteral("FamilyID"), 900000 + serial}, {b.column, QStringLiteral("1:") + QString::number(number) + QLatin1Char(':')}},
                      {});
        else if (b.table == QLatin1String("Students"))
            addStudent(800000 + serial, QStringLiteral("Linked"), QStringLiteral("Kid"), {{b.column, number}});
        else
            insertRow(b.table,
                      {{b.column, b.form == VRN::Belonging::Form::Number ? QVariant(number) : QVariant(VRN::BelongingValue(b, number))}},
                      {});
    }

    QString students(qint64 id, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Students WHERE ID = ?").arg(column), {id});
    }

    int count(const QString& sql, const QVector<QVariant>& params = {}) { return scalar(sql, params).toInt(); }

    // A small real JPEG picture.
    static QByteArray jpeg(int width = 75, int height = 85, QColor colour = Qt::red)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    // Makes every statement of a kind (INSERT, UPDATE, DELETE) on a table fail, as a full disk or a
    // damaged file would; stopFailing() lets them through again.
    void failOn(const QString& event, const QString& table)
    {
        const QString name = QStringLiteral("fail_%1_%2").arg(event, table);
        if (onServer()) {
            exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                                "LANGUAGE plpgsql").arg(name));
            exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()").arg(name, event, table));
        } else {
            exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(name, event, table));
        }
    }

    void stopFailing(const QString& event, const QString& table)
    {
        const QString name = QStringLiteral("fail_%1_%2").arg(event, table);
        if (onServer())
            exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
        else
            exec(QStringLiteral("DROP TRIGGER %1").arg(name));
    }
};
