// The payment service's host and CA file travel through the station file.
#include "app/station_settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Saves settings to a station file in a temporary folder, loads them into a second object and
// compares three values, so a value dropped or swapped on either side fails.
TEST(StationPaymentSettings, HostAndCaFileSurviveTheStationFile)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QLatin1String(StationSettings::FileName));
    StationSettings s;
    s.PaymentHost = QStringLiteral("pay.example:8443");
    // The space checks that a path is not cut short.
    s.PaymentCAFile = QStringLiteral("/etc/school/payment ca.pem");
    s.ServerCAFile = QStringLiteral("/etc/school/server-ca.pem");
    ASSERT_TRUE(s.save(path));

    StationSettings back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.PaymentHost, s.PaymentHost);
    EXPECT_EQ(back.PaymentCAFile, s.PaymentCAFile);
    EXPECT_EQ(back.ServerCAFile, s.ServerCAFile);
}
