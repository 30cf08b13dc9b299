#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class HelpButton;

// The account palette of the photo window: the account to link, picked from a list (every
// account, one class, or those without a photo) or typed as an ID, and the photo folder's file
// names still to come. Each account row keeps the account's lasting key (item data of its ID cell).
class SASLink : public QWidget {
    Q_OBJECT
public:
    static SASLink& instance();
    static bool exists();
    ~SASLink() override;

    static constexpr int NarrowWidth = 257;
    static constexpr int WideWidth = 500;

    QTableWidget* Accounts = nullptr;
    QToolButton* Show = nullptr;
    QToolButton* ShowByClass = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* TextField1 = nullptr;
    QTableWidget* Photos = nullptr;
    HelpButton* PictureButton1 = nullptr;

    // Fills the account list: every account, the accounts of a class, or those without a photo.
    void showAll();
    void showClass(const QString& name);
    void showEmptyPhoto();
    void Accounts_DoubleClick();
    // Return or Tab link the typed ID; never consumes the key.
    bool TextField1_KeyDown(int key);
    void Photos_DoubleClick();
    // Clears the selection of both lists and hands the keys back to the photo view.
    void leaveLists();

    // The file names still to come in folder mode.
    QStringList photoNames() const;
    void setPhotoNames(const QStringList& names);
    QString takeFirstPhoto();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SASLink();
    // Links the account shown, known by its lasting key, to the photo window.
    void link(const QString& id, const QString& first, const QString& last, qint64 key);
};
