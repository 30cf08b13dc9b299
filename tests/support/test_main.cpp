// Every test program starts here: a QApplication on the offscreen platform, the C locale, the
// build folder as working folder.
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The build folder, as under ctest: LUNCHROOM_SOURCE_DIR names the source tree from there.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
