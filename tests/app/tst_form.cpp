// The main window as it starts, and the commands OK, Reset and Exit.
#include "FormTestKit.h"

#include "BevelPanel.h"
#include "Fonts.h"
#include "Palette.h"
#include "Picture.h"
#include "Pictures.h"
#include "RadioGroup.h"
#include "SpeedButton.h"
#include "Splitter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

// Qt Test keeps table cells by meta type, so this pointer type must be declared before addColumn
// and QFETCH name it. The cells hold addresses, and the pictures they point to must outlive the
// table.
Q_DECLARE_METATYPE(const CompiledPicture *)

class TestForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsAsDesigned();
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void focusAndTabOrder();
    void caretBlinkRepaintsNotTheLabel();
    void floorPlanDrawnAtNaturalSize();
    void compiledPicturesMatchTheirFiles_data();
    void compiledPicturesMatchTheirFiles();
    void splitterSetsControlPanelWidth_data();
    void splitterSetsControlPanelWidth();
    void escCancelsSplitterDrag();
    void largerWindowGivesLargerLayoutPanel();

    void okOutcomes_data();
    void okOutcomes();
    void okMakesMarkersInRows();
    void markerDrawnAsItsCaptionText_data();
    void markerDrawnAsItsCaptionText();
    void okTwiceMakesFreshMarkers();
    void resetRemovesEveryMarker();

    void exitAnsweredNoChangesNothing();
    void exitOnlyAnsweredByItsButtons();
    void exitAnsweredYesEndsTheLoop();
    void closeBoxEndsWithoutQuestion();

private:
    std::unique_ptr<TForm1> form;
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// markers, field text or splitter positions left by the one before.
void TestForm::init()
{
    form = showFreshForm();
}

// Runs after a failed check too. Removing the layout file here lets the next test take any file it
// finds as its own doing.
void TestForm::cleanup()
{
    form.reset();
    QFile::remove(layoutFile());
}

void TestForm::startsAsDesigned()
{
    QCOMPARE(form->windowTitle(), QString::fromUtf8("網咖介面_場地佈置"));
    QCOMPARE(form->pos(), QPoint(209, 105));
    QCOMPARE(form->size(), QSize(695, 408));
    QCOMPARE(form->font().pixelSize(), 11);
    QCOMPARE(form->RadioGroup1->ItemIndex(), 1);
    QVERIFY(form->Edit1->text().isEmpty());
    QVERIFY(form->Markers().isEmpty());
    // The global Form1 has to name this very window. As init() makes a new one each time, a
    // pointer kept from an earlier form would show here.
    QCOMPARE(Form1, form.get());

    // The picture at its natural size from the top-left corner inside the bevel.
    QCOMPARE(form->Panel2->children().size(), 1);
    QCOMPARE(form->Image1->parentWidget(), form->Panel2);
    QCOMPARE(form->Image1->image().size(), QSize(650, 405));
    QVERIFY(!form->Image1->image().hasAlphaChannel());

    QCOMPARE(form->RadioGroup1->Item(0)->text(), QString::fromUtf8("設計模式"));
    QCOMPARE(form->RadioGroup1->Item(1)->text(), QString::fromUtf8("一般模式"));
    QCOMPARE(form->RadioGroup1->title(), QString());
    QCOMPARE(form->Label1->text(), QString::fromUtf8("新增台數：       "));
    QCOMPARE(form->Label1->size(), form->Label1->sizeHint()); // sized to its caption
    QCOMPARE(form->Label1->textFormat(), Qt::PlainText);
}

// The rows fit together across the 695 pixel width: Panel1 takes 129, the splitter 3, so Panel2
// starts at 132 and gets 695 - 132 = 563. Image1 lies one pixel inside Panel2 on every side, which
// gives 563 - 2 = 561 by 408 - 2 = 406. Changing one width means changing the rows to its right.
void TestForm::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("fontPixels");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Panel1") << "Panel1" << "Form1" << QRect(0, 0, 129, 408) << 11 << "";
    QTest::newRow("Splitter1") << "Splitter1" << "Form1" << QRect(129, 0, 3, 408) << 11 << "";
    QTest::newRow("Panel2") << "Panel2" << "Form1" << QRect(132, 0, 563, 408) << 11 << "";
    QTest::newRow("Image1") << "Image1" << "Panel2" << QRect(1, 1, 561, 406) << 11 << "";
    QTest::newRow("Edit1") << "Edit1" << "Panel1" << QRect(88, 16, 36, 21) << 11 << "";
    QTest::newRow("Button1") << "Button1" << "Panel1" << QRect(32, 48, 67, 25) << 13 << "OK";
    QTest::newRow("Button2") << "Button2" << "Panel1" << QRect(32, 88, 67, 25) << 16 << "Reset";
    QTest::newRow("RadioGroup1") << "RadioGroup1" << "Panel1" << QRect(8, 120, 113, 73) << 16 << "";
    QTest::newRow("SpeedButton1") << "SpeedButton1" << "Panel1" << QRect(32, 200, 57, 57) << 13 << "Load";
    QTest::newRow("SpeedButton2") << "SpeedButton2" << "Panel1" << QRect(32, 272, 57, 57) << 13 << "Save";
    QTest::newRow("SpeedButton3") << "SpeedButton3" << "Panel1" << QRect(32, 344, 57, 57) << 13 << "Exit";
    // A width of -1 marks a row whose position alone is compared. The label is sized to its
    // caption, so its size depends on the font's metrics; startsAsDesigned() compares it with the
    // size hint instead.
    QTest::newRow("Label1") << "Label1" << "Panel1" << QRect(8, 16, -1, -1) << 13 << "";
}

void TestForm::controlsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(int, fontPixels);
    QFETCH(QString, caption);

    // The search goes by object name through the whole tree below the form, so a renamed control
    // fails at the next line rather than being passed over.
    auto *control = form->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    if (geometry.width() >= 0)
        QCOMPARE(control->geometry(), geometry);
    else
        QCOMPARE(control->pos(), geometry.topLeft());
    QCOMPARE(control->font().pixelSize(), fontPixels);
    // For a control that is no button the cast gives null, and the row's empty caption is not
    // compared with anything.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QCOMPARE(button->text(), caption);
}

void TestForm::focusAndTabOrder()
{
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    // One full round of the Tab key from Edit1 back to Edit1. The radio group is a single stop, at
    // Item(1), which is the item checked at start; with another item checked this list would
    // differ.
    const QList<QWidget *> order = {form->Button1, form->RadioGroup1->Item(1), form->Button2, form->Edit1};
    for (QWidget *expected : order) {
        // The key goes to whatever has the focus at that moment, so each step starts from where
        // the one before it ended. A wrong stop is reported at the first place the order breaks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    // Picture buttons, panels and markers never take the focus.
    pressOk(*form, "1");
    // The casts give the braced list one element type, which the loop needs to deduce it. The
    // marker exists because OK was pressed just before.
    for (QWidget *w : {static_cast<QWidget *>(form->SpeedButton1), static_cast<QWidget *>(form->Panel2),
                       static_cast<QWidget *>(form->Markers().first())})
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    // Neither push button is the default or cancel button.
    QVERIFY(!form->Button1->isDefault() && !form->Button1->autoDefault());
    QVERIFY(!form->Button2->isDefault() && !form->Button2->autoDefault());
}

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    // The filter belongs to no parent; as a local of the test it is destroyed at the end of the
    // function, and Qt then takes it off the widget.
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a paint event and 0 for any other.
        count += event->type() == QEvent::Paint;
        // False passes the event on, so the widget still paints as it would without the counter.
        return false;
    }
};

void TestForm::caretBlinkRepaintsNotTheLabel()
{
    // The count label's trailing blanks reach under the field: the caret's
    // blinking there repaints the field, not the label.
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    // The test means something only while the two overlap; if the label no longer reached under
    // the field, a count of zero would prove nothing.
    QVERIFY(form->Label1->geometry().intersects(form->Edit1->geometry()));
    // Lets the paints that follow showing the window pass before the counters are attached, or the
    // label's first paint would be counted as caused by the caret.
    QTest::qWait(100);
    PaintCount label(form->Label1), field(form->Edit1);
    // Waits for the second paint of the field, up to five seconds, so that the caret has had its
    // chance to disturb the label before the label's count is read.
    QTRY_VERIFY_WITH_TIMEOUT(field.count >= 2, 5000);
    QCOMPARE(label.count, 0);
}

void TestForm::floorPlanDrawnAtNaturalSize()
{
    // Each picture pixel covers exactly one window pixel, or a block of them
    // at a higher scale: unscaled, from the top-left corner, never smoothed.
    const QImage picture = QImage(CAFELAYOUT_RESOURCES "/floor-plan.bmp").convertToFormat(QImage::Format_RGB32);
    const QPixmap shown = form->Image1->grab();
    const qreal scale = shown.devicePixelRatio();
    // The part of the picture that can be seen: 561 of its 650 columns, as wide as the control,
    // and its full 405 rows. The control is 406 high, so its last row lies below the picture and
    // is left out.
    const QSize visible(561, 405);
    // The fast transformation takes the nearest pixel without blending. At a scale of 2 each
    // picture pixel becomes a block of 2 by 2, and 561 by 405 becomes 1122 by 810.
    const QImage expected = picture.copy(QRect(QPoint(0, 0), visible))
                                .scaled(visible * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage actual = shown.toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), visible * scale));
    // The grabbed image carries the screen's pixel ratio while the expected one has 1. The
    // comparison of images counts a differing ratio as a difference even where the pixels agree.
    actual.setDevicePixelRatio(1);
    QCOMPARE(actual, expected);
}

void TestForm::compiledPicturesMatchTheirFiles_data()
{
    QTest::addColumn<const CompiledPicture *>("picture");
    QTest::addColumn<QString>("file");
    QTest::newRow("window icon") << &CompiledPictures::windowIcon << "window-icon.bmp";
    QTest::newRow("application icon") << &CompiledPictures::mainIcon << "main-icon.bmp";
    QTest::newRow("Load glyph") << &CompiledPictures::glyphLoad << "glyph-load.bmp";
    QTest::newRow("Save glyph") << &CompiledPictures::glyphSave << "glyph-save.bmp";
    QTest::newRow("Exit glyph") << &CompiledPictures::glyphExit << "glyph-exit.bmp";
    QTest::newRow("floor plan") << &CompiledPictures::floorPlan << "floor-plan.bmp";
}

void TestForm::compiledPicturesMatchTheirFiles()
{
    // The pixels compiled into the program are the drawn files' pixels;
    // wrapping them copies nothing.
    QFETCH(const CompiledPicture *, picture);
    QFETCH(QString, file);
    // Read from the resources folder at run time, so a picture file changed without its compiled
    // counterpart fails here.
    const QImage decoded(CAFELAYOUT_RESOURCES "/" + file);
    QVERIFY(!decoded.isNull());
    const QImage compiled = picture->image();
    // This compares addresses, not pixels: the image must point straight at the compiled array.
    // The image is const and is read through constBits(), since bits() could detach it into a copy
    // of its own.
    QCOMPARE(compiled.constBits(), picture->pixels);
    QCOMPARE(compiled.size(), decoded.size());
    // Both sides are brought to one format first, so the way the file or the compiled array stores
    // its colours makes no difference.
    QCOMPARE(compiled.convertToFormat(QImage::Format_RGB32), decoded.convertToFormat(QImage::Format_RGB32));
}

// The panel starts 129 wide, and the displacement is added to that: 129 + 50 = 179, 129 - 60 = 69.
// The edge lies between 129 - 98 = 31, which stays, and 129 - 99 = 30, which collapses to 0. To
// the right, 129 + 600 = 729 is held at 662, since 695 - 3 for the splitter - 30 for the layout
// panel is 662.
void TestForm::splitterSetsControlPanelWidth_data()
{
    QTest::addColumn<int>("displacement");
    QTest::addColumn<int>("panelWidth");
    QTest::newRow("wider") << 50 << 179;
    QTest::newRow("narrower") << -60 << 69;
    QTest::newRow("31 stays") << -98 << 31;
    QTest::newRow("30 collapses") << -99 << 0;
    QTest::newRow("layout panel keeps 30") << 600 << 662;
}

void TestForm::splitterSetsControlPanelWidth()
{
    QFETCH(int, displacement);
    QFETCH(int, panelWidth);
    Mouse mouse(form.get());
    const QPoint start = globalCentre(form->Splitter1);
    mouse.press(start);
    mouse.move(start + QPoint(displacement, 0));
    // While dragging, a hatched line shows where the splitter will go; nothing
    // moves before the release.
    const QWidget *line = form->findChild<QWidget *>("SplitterLine");
    QVERIFY(line && line->isVisible());
    // The line already stands at the limited position, not under the pointer: for a displacement
    // of 600 it is at 662, and for -99 at 0.
    QCOMPARE(line->x(), panelWidth);
    QCOMPARE(form->Panel1->width(), 129);
    mouse.release(start + QPoint(displacement, 0));
    QVERIFY(!line->isVisible());

    QCOMPARE(form->Panel1->width(), panelWidth);
    QCOMPARE(form->Splitter1->x(), panelWidth);
    // The layout panel takes what is left. For a panel width of 179 it starts at 182 and is 695 -
    // 179 - 3 = 513 wide; the picture control loses two more pixels to the bevel and is 511 wide.
    QCOMPARE(form->Panel2->geometry(), QRect(panelWidth + 3, 0, 695 - panelWidth - 3, 408));
    QCOMPARE(form->Image1->geometry(), QRect(1, 1, 695 - panelWidth - 5, 406));

    // A collapsed panel can be dragged back out.
    const QPoint back = globalCentre(form->Splitter1);
    // The way back is the start width less the present one: 129 to the right from a collapsed
    // panel, 129 - 662 = -533 from the widest. The splitter's centre is taken anew because it has
    // moved with the release.
    mouse.drag(back, {back + QPoint(129 - panelWidth, 0)});
    QCOMPARE(form->Panel1->width(), 129);
}

void TestForm::escCancelsSplitterDrag()
{
    Mouse mouse(form.get());
    const QPoint start = globalCentre(form->Splitter1);
    mouse.press(start);
    mouse.move(start + QPoint(80, 0));
    // Sent to the window and not to a chosen widget, so the key must find its way to the drag in
    // progress. The release after it comes at a place that would have given 209, and must change
    // nothing.
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    mouse.release(start + QPoint(80, 0));
    QCOMPARE(form->Panel1->width(), 129);
}

void TestForm::largerWindowGivesLargerLayoutPanel()
{
    form->resize(900, 500);
    QCOMPARE(form->Panel1->geometry(), QRect(0, 0, 129, 500));
    // The added width goes to the layout panel alone: 900 - 132 = 768, and 766 for the picture
    // control inside the bevel. The control panel keeps its 129 and just grows in height.
    QCOMPARE(form->Panel2->geometry(), QRect(132, 0, 768, 500));
    QCOMPARE(form->Image1->geometry(), QRect(1, 1, 766, 498));
    QCOMPARE(form->SpeedButton3->geometry(), QRect(32, 344, 57, 57));
    // Beyond the picture, right and below, the picture control paints the
    // panel's colour itself: drawn as opaque, nothing is painted beneath it.
    QImage drawn(form->Image1->size(), QImage::Format_ARGB32_Premultiplied);
    // Green stands for "not painted": a pixel the control leaves out keeps this colour and fails
    // the comparison below.
    drawn.fill(Qt::green);
    // Empty flags leave out the window background and the children, so what is drawn comes from
    // the control's own painting.
    form->Image1->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    // The picture is 650 by 405, so the first point lies right of it and the second below it. The
    // third is the last pixel of the 766 by 498 control.
    for (const QPoint at : {QPoint(700, 100), QPoint(100, 450), QPoint(765, 497)})
        QCOMPARE(drawn.pixelColor(at), Palette::Desktop);
    // Generation reads the panel's width now: thirteen a row.
    pressOk(*form, "14");
    // The thirteenth marker starts at 10 + 12 * 55 = 670 and ends at 720, inside the 768 pixels. A
    // fourteenth beside it would reach from 725 to 775, so it opens the next row at 10 + 35 = 45.
    QCOMPARE(form->Markers()[12]->pos(), QPoint(670, 10));
    QCOMPARE(form->Markers()[13]->pos(), QPoint(10, 45));
}

// Three outcomes are told apart. A number from 1 to 60 replaces the markers, empties the field and
// saves. A number outside that range shows a box and keeps the three markers, but still empties
// the field and saves. Text that is no number shows a box and leaves field, markers and file
// alone.
void TestForm::okOutcomes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boxName"); // empty: no box
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<int>("markers");
    QTest::addColumn<bool>("fieldEmptied");
    QTest::addColumn<bool>("saved");

    const QString outOfRange = QString::fromUtf8("<超出範圍>請輸入1到60");
    const QString empty = QString::fromUtf8("提示：請輸入範圍1至60");
    // Every row starts with three markers on the panel and no layout file.
    QTest::newRow("twelve") << "12" << "" << "" << 12 << true << true;
    QTest::newRow("leading spaces") << "   12" << "" << "" << 12 << true << true;
    QTest::newRow("32767 spaces, then 5") << QString(32767, ' ') + "5" << "" << "" << 5 << true << true;
    QTest::newRow("plus sign") << "+12" << "" << "" << 12 << true << true;
    QTest::newRow("dollar hex") << "$C" << "" << "" << 12 << true << true;
    QTest::newRow("0x hex") << "0xC" << "" << "" << 12 << true << true;
    QTest::newRow("one") << "1" << "" << "" << 1 << true << true;
    QTest::newRow("sixty") << "60" << "" << "" << 60 << true << true;
    QTest::newRow("sixty-one") << "61" << "MessageBox" << outOfRange << 3 << true << true;
    QTest::newRow("zero") << "0" << "MessageBox" << outOfRange << 3 << true << true;
    QTest::newRow("negative") << "-5" << "MessageBox" << outOfRange << 3 << true << true;
    QTest::newRow("empty") << "" << "MessageBox" << empty << 3 << false << false;
    // Blanks alone count as an empty field and get the hint, and the blanks stay in the field.
    // Blanks before a number are skipped, while one after it makes the text invalid, as the row
    // "trailing space" shows.
    QTest::newRow("blank") << "    " << "MessageBox" << empty << 3 << false << false;
    QTest::newRow("letters") << "abc" << "ErrorBox" << "'abc' is not a valid integer value." << 3 << false << false;
    QTest::newRow("decimal") << "1.5" << "ErrorBox" << "'1.5' is not a valid integer value." << 3 << false << false;
    QTest::newRow("trailing space") << "12 " << "ErrorBox" << "'12 ' is not a valid integer value." << 3 << false << false;
    QTest::newRow("beyond 32 bits") << "99999999999" << "ErrorBox"
                                    << "'99999999999' is not a valid integer value." << 3 << false << false;
    QTest::newRow("markup shown as text") << "<b>x</b>" << "ErrorBox"
                                          << "'<b>x</b>' is not a valid integer value." << 3 << false << false;
}

void TestForm::okOutcomes()
{
    QFETCH(QString, text);
    QFETCH(QString, boxName);
    QFETCH(QString, boxText);
    QFETCH(int, markers);
    QFETCH(bool, fieldEmptied);
    QFETCH(bool, saved);

    // Sets up the state every row starts from. Removing the file also proves that this first press
    // wrote one, and makes a file found later the work of the second press.
    QVERIFY(!pressOk(*form, "3").seen);
    QVERIFY(QFile::remove(layoutFile()));

    const SeenBox box = pressOk(*form, text);
    QCOMPARE(box.seen, !boxName.isEmpty());
    if (box.seen) {
        QCOMPARE(box.objectName, boxName);
        QCOMPARE(box.text, boxText);
        QCOMPARE(box.title, Application->Title());
        QCOMPARE(box.buttons, QStringList{"OK"});
        QCOMPARE(box.icon, boxName == "ErrorBox" ? QMessageBox::Critical : QMessageBox::NoIcon);
    }
    QCOMPARE(form->Markers().size(), markers);
    QCOMPARE(form->Edit1->text(), fieldEmptied ? QString() : text);
    QCOMPARE(QFile::exists(layoutFile()), saved);
    // The saved count is one more than the markers on the panel: twelve give count=13, and the
    // refused 61 gives count=4 for the three that stayed.
    if (saved)
        QVERIFY(readLayoutFile().startsWith("[sys]\r\ncount=" + QByteArray::number(markers + 1) + "\r\n"));
}

void TestForm::okMakesMarkersInRows()
{
    pressOk(*form, "12");
    const QList<StationMarker *> markers = form->Markers();
    QCOMPARE(markers.size(), 12);
    for (int i = 0; i < markers.size(); ++i) {
        const int n = i + 1;
        StationMarker *marker = markers[i];
        QCOMPARE(marker->Caption(), "PC" + QString::number(n));
        QCOMPARE(marker->objectName(), marker->Caption());
        QCOMPARE(marker->Color(), layout::Yellow);
        // Ten markers a row, 55 apart across and 35 down. For the twelfth, i is 11: 11 % 10 = 1
        // gives x = 65, and 11 / 10 = 1 in whole numbers gives y = 45.
        QCOMPARE(marker->geometry(), QRect(10 + 55 * (i % 10), 10 + 35 * (i / 10), 50, 30));
        QVERIFY(marker->isVisible());
    }
    // The picture stays first, below every marker.
    QCOMPARE(form->Panel2->children().first(), form->Image1);
    // The point lies within both the picture and the first marker, whose box starts at 10, 10.
    // Finding the marker shows that it is on top and gets the mouse.
    QCOMPARE(form->Panel2->childAt(15, 15), markers.first());
}

// A marker's look as the toolkit's text drawing gives it: the box filled in
// its colour, the caption centred both ways on one line in the text colour,
// an "&" underlining the character after it.
class DrawnTextBox : public QWidget {
public:
    using QWidget::QWidget;
    QString caption;
    QColor fill;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), fill);
        painter.setPen(palette().color(QPalette::WindowText));
        // The flags carry the rules the rows below try out: "P&C1" underlines the C, "R&&D" shows
        // a single ampersand, and a caption wider than the box is neither wrapped nor shortened.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, caption);
    }
};

void TestForm::markerDrawnAsItsCaptionText_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("red");
    QTest::addColumn<int>("fontPixels"); // 0: the panel's font
    QTest::addColumn<bool>("rightToLeft");

    const QSize marker(50, 30);
    QTest::newRow("made by OK") << "PC1" << marker << false << 0 << false;
    QTest::newRow("marked") << "PC60" << marker << true << 0 << false;
    QTest::newRow("Chinese") << QString::fromUtf8("網咖一號") << marker << false << 0 << false;
    QTest::newRow("blanks kept") << "  P C " << marker << false << 0 << false;
    QTest::newRow("wider than the box") << "WorkstationNumber_123" << marker << false << 0 << false;
    QTest::newRow("taller than the box") << "PC7" << QSize(20, 8) << true << 0 << false;
    QTest::newRow("empty box") << "PC1" << QSize(0, 0) << false << 0 << false;
    QTest::newRow("no caption") << "" << marker << false << 0 << false;
    QTest::newRow("underlined letter") << "P&C1" << marker << false << 0 << false;
    QTest::newRow("doubled ampersand") << "R&&D" << marker << false << 0 << false;
    QTest::newRow("tab") << "PC	1" << marker << false << 0 << false;
    QTest::newRow("right-to-left script") << QString::fromUtf8("محطة") << marker << false << 0 << false;
    QTest::newRow("right-to-left window") << "PC1" << marker << false << 0 << true;
    QTest::newRow("larger font") << "PC12" << QSize(65, 17) << false << 20 << false;
}

void TestForm::markerDrawnAsItsCaptionText()
{
    // A marker keeps its caption's layout between paints; whatever changed
    // since the last one, it looks as the text drawing draws it afresh.
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(bool, red);
    QFETCH(int, fontPixels);
    QFETCH(bool, rightToLeft);

    // The panel owns both boxes made here and destroys them with the form, so the test does not
    // delete them.
    auto *marker = new StationMarker(form->Panel2);
    marker->SetCaption("PC1");
    marker->setGeometry(10, 10, 50, 30);
    marker->show();
    // This first paint is what gives the marker a layout to keep. Without it, the changes below
    // would meet a marker that has nothing stale to drop, and the test would pass without trying
    // that.
    marker->grab(); // painted once as OK makes it

    marker->SetCaption(caption);
    marker->SetColor(red ? layout::Red : layout::Yellow);
    marker->resize(size);
    auto *expected = new DrawnTextBox(form->Panel2);
    expected->caption = caption;
    expected->fill = QColor::fromRgb(marker->Color());
    expected->setGeometry(QRect(QPoint(100, 100), size));
    // Font and direction are set after the marker's first paint, as the caption, colour and size
    // were, so they too must make it lay out its caption again. A font size of 0 leaves both boxes
    // the panel's font.
    for (QWidget *box : {static_cast<QWidget *>(marker), static_cast<QWidget *>(expected)}) {
        if (fontPixels)
            box->setFont(designFont(fontPixels));
        if (rightToLeft)
            box->setLayoutDirection(Qt::RightToLeft);
    }
    expected->show();
    QCOMPARE(marker->grab().toImage(), expected->grab().toImage());
}

void TestForm::okTwiceMakesFreshMarkers()
{
    pressOk(*form, "2");
    StationMarker *first = form->Markers().first();
    // Place and colour are both changed so that a marker reused by the second press would give
    // itself away.
    first->move(200, 200);
    first->SetColor(layout::Red);
    pressOk(*form, "2");
    const QList<StationMarker *> markers = form->Markers();
    QCOMPARE(markers.size(), 2);
    QCOMPARE(markers.first()->pos(), QPoint(10, 10));
    QCOMPARE(markers.first()->Color(), layout::Yellow);
    // The names were freed with the old markers.
    QCOMPARE(form->findChildren<QWidget *>("PC1").size(), 1);
}

void TestForm::resetRemovesEveryMarker()
{
    form->Button2->click(); // with no markers: nothing happens
    // The picture control is a child of the same panel as the markers, so removing them must spare
    // it.
    QCOMPARE(form->Panel2->children(), QObjectList{form->Image1});

    pressOk(*form, "30");
    // The field's text differs from the number of markers, so it is clear that Reset neither
    // clears nor rewrites it.
    form->Edit1->setText("7");
    const QByteArray saved = readLayoutFile();
    form->Button2->click();
    QCOMPARE(form->Panel2->children(), QObjectList{form->Image1});
    QCOMPARE(form->Edit1->text(), QString("7"));
    // Reset empties the panel but not the file, which still holds the thirty markers.
    QCOMPARE(readLayoutFile(), saved);
}

void TestForm::exitAnsweredNoChangesNothing()
{
    pressOk(*form, "3");
    // The marker's colour, the mode and the field are all moved away from their start values;
    // otherwise a window set back to its start would look the same as one left alone.
    form->Markers()[1]->SetColor(layout::Red);
    form->RadioGroup1->SetItemIndex(0);
    form->Edit1->setText("5");

    const SeenBox box = answerBox([&] { form->SpeedButton3->click(); }, QMessageBox::No);
    QVERIFY(box.seen);
    QCOMPARE(box.objectName, QString("ExitQuestion"));
    QCOMPARE(box.title, QString::fromUtf8("提示"));
    QCOMPARE(box.text, QString::fromUtf8("是否關閉視窗?"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons.size(), 2);

    QCOMPARE(form->Markers().size(), 3);
    QCOMPARE(form->Markers()[1]->Color(), layout::Red);
    QCOMPARE(form->RadioGroup1->ItemIndex(), 0);
    QCOMPARE(form->Edit1->text(), QString("5"));
    QVERIFY(form->isVisible());
}

void TestForm::exitOnlyAnsweredByItsButtons()
{
    // The callback just notes what it sees, and the checks come after answerBox(). A failing
    // QVERIFY returns from the function it stands in, which inside the callback would be the
    // callback and not the test.
    bool stillOpenAfterEsc = false;
    bool stillOpenAfterClose = false;
    bool yesIsDefault = false;
    bool noCloseButton = false;
    answerBox([&] { form->SpeedButton3->click(); }, QMessageBox::No, [&](QMessageBox *box) {
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        noCloseButton = !(box->windowFlags() & Qt::WindowCloseButtonHint);
        QTest::keyClick(box, Qt::Key_Escape);
        stillOpenAfterEsc = box->isVisible();
        // Asking the box to close does what a window manager's close command would do; the box has
        // to ignore it and wait for one of its buttons.
        box->close();
        stillOpenAfterClose = box->isVisible();
    });
    QVERIFY(yesIsDefault);
    QVERIFY(noCloseButton);
    QVERIFY(stillOpenAfterEsc);
    QVERIFY(stillOpenAfterClose);
}

void TestForm::exitAnsweredYesEndsTheLoop()
{
    pressOk(*form, "2");
    // Moves a marker away from its saved place, so that a save on the way out would change the
    // file and show in the last comparison.
    form->Markers()[0]->move(300, 200);
    const QByteArray saved = readLayoutFile();

    // The loop must end by the answer alone; the fallback only keeps a broken
    // build from hanging the test run.
    QTimer fallback;
    fallback.setSingleShot(true);
    // The code 99 tells the fallback's ending from the program's own, which gives 0.
    connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    // The click waits until exec() is running, since a request to quit made earlier would find no
    // loop to end. The lambda may hold the locals by reference because exec() does not return
    // before they are done with.
    QTimer::singleShot(0, this, [&] {
        fallback.start(10000);
        answerBox([&] { form->SpeedButton3->click(); }, QMessageBox::Yes);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(readLayoutFile(), saved); // nothing is saved at exit
}

void TestForm::closeBoxEndsWithoutQuestion()
{
    bool asked = false;
    QTimer fallback;
    fallback.setSingleShot(true);
    connect(&fallback, &QTimer::timeout, [&] {
        asked = QApplication::activeModalWidget() != nullptr;
        QCoreApplication::exit(99);
    });
    // Closing is queued for the same reason as in the test above: the loop must be running for the
    // closed window to end it. The fallback starts first, so it is already counting if close() is
    // held up by a question.
    QTimer::singleShot(0, this, [&] {
        fallback.start(10000);
        form->close();
    });
    // A code of 0 means that closing the window ended the loop by itself, with no button pressed
    // and before the ten seconds were over.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!asked);
}

CAFELAYOUT_TEST_MAIN(TestForm)
#include "tst_form.moc"
