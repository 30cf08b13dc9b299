/*
 * Gives the report tests an app whose externals folders already exist, along with one known set of
 * meal figures. Constructing it builds the folders and attaches the shell, so a test only fills a
 * posting and calls the report code. Results are then read back as raw bytes through ext() and
 * compared with files under golden().
 */
#pragma once

#include "app/app.h"
#include "reports/meal_posting.h"
#include "support/app_fixture.h"

#include <QDir>
#include <QFile>

// An application with its externals tree, and a posting holding a run's figures.
class ReportFilesFixture : public AppFixture {
protected:
    // Runs before SetUp, so the folders exist even though the derived SetUp overrides call no base
    // version.
    ReportFilesFixture()
    {
        a().ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
        for (const char* sub : {"Lunch", "Breakfast", "Snack", "Deposit", "RptBackup", "LWBackup"})
            QDir().mkpath(a().ExternalsLocation + QLatin1String(sub));
        a().setShell(&shell());
    }

    QString ext(const QString& sub) const { return app().ExternalsLocation + sub + QLatin1Char('/'); }

    // A file that cannot be opened reads as empty, so an absent golden copy shows up as a
    // difference.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QString golden(const QString& name)
    {
        return QStringLiteral(LUNCHROOM_SOURCE_DIR "/tests/reports/golden/") + name;
    }

    // A lunch run: 150 free meals over 50 enrolled, one reduced over three, and the .007 ratios.
    static void fill(MealPosting& p)
    {
        p.FreeQty = "150";
        p.FreeAmt = "0";
        p.ReducedQty = "1";
        p.ReducedAmt = "0.40";
        p.R2Qty = "7";
        p.Pay2Qty = "7";
        p.Pay3Qty = "7";
        p.Pay3Amt = "21";
        p.MilkQty = "0";
        p.AlaQty = "3";
        p.AlaAmt = "3.25";
        p.TrayQty = "165";
        p.TrayAmt = "21.40";
        p.TrayMilkQty = "168";
        p.TrayMilkAmt = "24.65";
        p.EnrolledFree = "50";
        p.EnrolledReduced = "3";
        p.EnrolledR2 = "1000";
        p.EnrolledP2 = "1000";
        p.EnrolledP3 = "1000";
        // Adult enrolment is empty and EnrolledP1 stays unset, so the enrolled total is 50 + 3 + 3
        // * 1000 + 2 = 3055.
        p.EnrolledAdult = "";
        p.EnrolledGC = "2";
        p.AlaFree = "1.25";
        p.AlaCarteAmount = "2";
        p.ChargedAccounts = 1;
        p.ChargedAmount = "3.5";
        p.AlaCount[0] = 2;
        p.AlaCount[2] = 1;
    }
};
