#pragma once

#include "photos/photo_frame.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class HelpButton;
class SASLink;

// The photo window "Photo Size and Send": one photo, from a file or the next of a folder of
// photos, framed in a 300 x 340 view by zooming and moving it, and stored reduced to 75 x 85 as
// the photo of the account linked in the palette beside it.
class SizeAndSend : public QWidget {
    Q_OBJECT
public:
    static SizeAndSend& instance();
    static bool exists();
    ~SizeAndSend() override;

    // The framing state of the view (position, ratios, the scaled photo).
    PhotoFrame frame;
    QString PhotoFolder;
    bool GetSingle = true;
    QByteArray currentImage;
    // The lasting key of the account AccountLink names: Send stores the photo for that account,
    // under the ID it has when the photo is written.
    qint64 linkKey = 0;

    QWidget* Canvas1 = nullptr;
    QPushButton* GetPic = nullptr;
    QCheckBox* KeepSettings = nullptr;
    QPushButton* GetFolder = nullptr;
    QPushButton* Send = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* Photo = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* AccountLink = nullptr;
    QPushButton* BackToSingle = nullptr;
    QPushButton* Clear = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QLabel* Size = nullptr;

    // The next photo at full size from the file dialog or the folder; a null image when none.
    QImage LoadImage();
    // Scales App.pic at the zoom value of Size into the view.
    QImage DrawPicture();
    void resetPic() { frame.resetPic(); }

    // Handlers.
    void GetPic_Action();
    void GetFolder_Action();
    void Send_Action();
    void Clear_Action();
    void BackToSingle_Action();
    void KeepSettings_Action();
    // The zoom and move keys (Qt key codes; Shift and Control as the Ui reports them). Never
    // consumes the key.
    bool Event_KeyDown(int key);

    // The palette beside the window.
    SASLink& palette();

protected:
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SizeAndSend();
    void placePalette();
    void focusView();
};
