#pragma once

#include "Message.h"

#include <QWidget>

class BevelPanel;
class Picture;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class SpeedButton;
class Splitter;
class StationMarker;

// The main window: the control panel on the left, the splitter, and the
// layout panel with the floor plan on which the station markers stand.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    BevelPanel *Panel1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    Splitter *Splitter1;
    BevelPanel *Panel2;
    QLabel *Label1;
    SpeedButton *SpeedButton1;
    SpeedButton *SpeedButton2;
    Picture *Image1;
    RadioGroup *RadioGroup1;
    SpeedButton *SpeedButton3;
    QPushButton *Button2;

    void Button1Click(QObject *Sender);     // OK
    void SpeedButton2Click(QObject *Sender); // Save
    void SpeedButton1Click(QObject *Sender); // Load
    void SpeedButton3Click(QObject *Sender); // Exit
    void FormCreate(QObject *Sender);
    void Button2Click(QObject *Sender);      // Reset
    void LabelClick(QObject *Sender);        // a station marker clicked
    void AppMessage(const TMsg &Msg, bool &Handled);

    // The station markers on the layout panel, in the order they were made.
    QList<StationMarker *> Markers() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void bindClick(QAbstractButton *button, void (TForm1::*handler)(QObject *));
    StationMarker *MakeMarker();
    QWidget *TopmostChildOfPanel2At(const QPoint &point) const;
    void setPanel1Width(int width);
};

extern TForm1 *Form1;

// Frees every station marker; the background picture stays, at the bottom.
void ClearLayout();

// Writes the layout panel's markers into the layout file.
void SaveLayout();
