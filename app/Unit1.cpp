#include "Unit1.h"

#include "AppError.h"
#include "Application.h"
#include "BevelPanel.h"
#include "FloorPlanFile.h"
#include "Fonts.h"
#include "LayoutStore.h"
#include "MessageBoxes.h"
#include "OnFirstPaint.h"
#include "Picture.h"
#include "Pictures.h"
#include "Palette.h"
#include "RadioGroup.h"
#include "SpeedButton.h"
#include "Splitter.h"
#include "StationMarker.h"
#include "SystemText.h"

#include "CountCheck.h"
#include "DragRule.h"
#include "LayoutFile.h"
#include "Placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

TForm1 *Form1 = nullptr;

namespace {

// A text of the layout file as the window shows it: UTF-8 in a file with a
// byte-order mark, otherwise in the system's code page. Only a caption that
// is an identifier (ASCII, the same bytes in every code page) gets a name and
// so a section: a caption that came from the file goes back as its bytes.
QString FromLayoutFileText(const layout::IniDocument &file, const std::string &text)
{
    return file.textIsUtf8() ? QString::fromStdString(text) : FromSystemCodePage(text);
}

std::string ToLayoutFileText(const layout::IniDocument &file, const QString &text)
{
    return file.textIsUtf8() ? text.toStdString() : ToSystemCodePage(text);
}

// Where the next generated marker goes; set afresh by every generation.
int PlaceLeft = 0;
int PlaceTop = 0;

// The drag of design mode. DragControl does not own the control: when the
// layout is cleared under it, it becomes null and nothing is moved.
bool IsDragging = false;
QPoint DragStartPos;
int DragOrigLeft = 0;
int DragOrigTop = 0;
QPointer<QWidget> DragControl;

constexpr int DesignMode = 0;
constexpr int NormalMode = 1;

constexpr int InitialPanel1Width = 129;
constexpr int SplitterWidth = 3;

// A new label's size, which a marker whose name was refused keeps.
constexpr QSize NewLabelSize(65, 17);

// Qt keeps a widget's size within 0 .. QWIDGETSIZE_MAX; positions are kept in
// the same range so that no edge computed from them can overflow.
constexpr int GeometryLimit = QWIDGETSIZE_MAX;

// How long the first paint waits for the floor plan being read: a picture of
// usual size is read well within it and shown in the first frame.
constexpr std::chrono::milliseconds FirstPaintWait(500);

// The names of the window's own components, which no marker may take.
const std::vector<std::string> ControlNames = {
    "Panel1", "Edit1", "Button1", "Splitter1", "Panel2", "Label1", "SpeedButton1",
    "SpeedButton2", "Image1", "RadioGroup1", "SpeedButton3", "Button2",
};

void setBounds(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(std::clamp(left, -GeometryLimit, GeometryLimit),
                         std::clamp(top, -GeometryLimit, GeometryLimit),
                         std::clamp(width, 0, GeometryLimit),
                         std::clamp(height, 0, GeometryLimit));
}

// The picture in place of the built-in one; a file that cannot be used is
// reported once the window is up, and the built-in picture stays.
void showFloorPlan(TForm1 &form, FloorPlanFile plan)
{
    if (!plan.picture.isNull())
        form.Image1->setImage(std::move(plan.picture), std::move(plan.detail));
    if (plan.error.isEmpty())
        return;
    QMetaObject::invokeMethod(
        &form,
        [&form, error = plan.error.toStdString()] {
            Application->Run([&] { throw AppError(error); });
            // The box may have come up before the window was active: the
            // window gets the keyboard back, as at any start.
            form.activateWindow();
        },
        Qt::QueuedConnection);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    Form1 = this;
    buildControls();
    FormCreate(this);
}

TForm1::~TForm1()
{
    // The filter calls into this window; the events of its own destruction
    // must not reach it.
    Application->OnMessage = nullptr;
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::buildControls()
{
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8("網咖介面_場地佈置"));
    setWindowIcon(CompiledPictures::windowIcon.icon());
    setFont(designFont(11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::ButtonFace);
    palette.setColor(QPalette::Button, Palette::ButtonFace);
    palette.setColor(QPalette::WindowText, Palette::WindowText);
    setPalette(palette);

    Panel1 = new BevelPanel(Palette::ButtonFace, this);
    Panel1->setObjectName("Panel1");
    Splitter1 = new Splitter(Panel1, this);
    Splitter1->setObjectName("Splitter1");

    Label1 = new QLabel(QString::fromUtf8("新增台數：       "), Panel1);
    Label1->setObjectName("Label1");
    Label1->setFont(designFont(13));
    Label1->setTextFormat(Qt::PlainText);
    Label1->move(8, 16);
    Label1->adjustSize();

    const struct {
        SpeedButton *&button;
        const char *name;
        const char *caption;
        const CompiledPicture &glyph;
        int top;
    } speedButtons[] = {
        {SpeedButton1, "SpeedButton1", "Load", CompiledPictures::glyphLoad, 200},
        {SpeedButton2, "SpeedButton2", "Save", CompiledPictures::glyphSave, 272},
        {SpeedButton3, "SpeedButton3", "Exit", CompiledPictures::glyphExit, 344},
    };
    for (const auto &b : speedButtons) {
        b.button = new SpeedButton(b.caption, b.glyph.image(), Panel1);
        b.button->setObjectName(b.name);
        b.button->setFont(designFont(13));
        b.button->setGeometry(32, b.top, 57, 57);
    }

    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(88, 16, 36, 21);
    Edit1->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    // Whatever is typed or pasted is drawn, in any script.
    connect(Edit1, &QLineEdit::textChanged, this, &EnsureFontsFor);

    // The label's seven trailing blanks reach under the field and draw
    // nothing there: painting only what lies beside the field keeps every
    // pixel and leaves the label out of the field's repaints (the caret's).
    Label1->setMask(QRegion(Label1->rect()).subtracted(Edit1->geometry().translated(-Label1->pos())));

    Button1 = new QPushButton("OK", Panel1);
    Button1->setObjectName("Button1");
    Button1->setFont(designFont(13));
    Button1->setGeometry(32, 48, 67, 25);

    RadioGroup1 = new RadioGroup({QString::fromUtf8("設計模式"), QString::fromUtf8("一般模式")}, Panel1);
    RadioGroup1->setObjectName("RadioGroup1");
    RadioGroup1->setFont(designFont(16));
    RadioGroup1->setGeometry(8, 120, 113, 73);
    RadioGroup1->SetItemIndex(NormalMode);

    Button2 = new QPushButton("Reset", Panel1);
    Button2->setObjectName("Button2");
    Button2->setFont(designFont(16));
    Button2->setGeometry(32, 88, 67, 25);

    for (QPushButton *button : {Button1, Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    Panel2 = new BevelPanel(Palette::Desktop, this);
    Panel2->setObjectName("Panel2");

    Image1 = new Picture(CompiledPictures::floorPlan.image(), Panel2);
    Image1->setObjectName("Image1");
    Panel2->setClientChild(Image1);

    // What a screen reader says for controls that show no text of their own.
    const QString countName = Label1->text().trimmed();
    Label1->setBuddy(Edit1);
    Label1->setAccessibleName(countName);
    Edit1->setAccessibleName(countName);
    Panel1->setAccessibleName(QString::fromUtf8("控制面板"));
    Panel2->setAccessibleName(QString::fromUtf8("場地佈置"));
    Image1->setAccessibleName(QString::fromUtf8("平面圖"));
    Splitter1->setAccessibleName(QString::fromUtf8("分隔線"));
    RadioGroup1->setAccessibleName(QString::fromUtf8("模式"));

    // Only the count field, the buttons and the mode choice take the focus:
    // panels, splitter, picture and markers are plain widgets, which never do.
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, RadioGroup1->Item(0));
    setTabOrder(RadioGroup1->Item(0), RadioGroup1->Item(1));
    setTabOrder(RadioGroup1->Item(1), Button2);
    Edit1->setFocus();

    bindClick(Button1, &TForm1::Button1Click);
    bindClick(Button2, &TForm1::Button2Click);
    bindClick(SpeedButton1, &TForm1::SpeedButton1Click);
    bindClick(SpeedButton2, &TForm1::SpeedButton2Click);
    bindClick(SpeedButton3, &TForm1::SpeedButton3Click);
    connect(Splitter1, &Splitter::panelWidthChosen, this, &TForm1::setPanel1Width);

    Panel1->resize(InitialPanel1Width, 408);
    move(209, 105);
    resize(695, 408);
}

void TForm1::bindClick(QAbstractButton *button, void (TForm1::*handler)(QObject *))
{
    connect(button, &QAbstractButton::clicked, this,
            [this, button, handler] { Application->Run([&] { (this->*handler)(button); }); });
}

void TForm1::resizeEvent(QResizeEvent *)
{
    setPanel1Width(Panel1->width());
}

void TForm1::setPanel1Width(int width)
{
    const int h = height();
    Panel1->setGeometry(0, 0, width, h);
    Splitter1->setGeometry(width, 0, SplitterWidth, h);
    const int left = width + SplitterWidth;
    Panel2->setGeometry(left, 0, std::max(0, this->width() - left), h);
}

QList<StationMarker *> TForm1::Markers() const
{
    return Panel2->findChildren<StationMarker *>(Qt::FindDirectChildrenOnly);
}

// ---------------------------------------------------------------- commands

void TForm1::Button1Click(QObject *)
{
    const std::string text = Edit1->text().toStdString();
    const layout::CountCheck check = layout::checkCount(text);
    switch (check.outcome) {
    case layout::CountOutcome::Empty:
        ShowMessage(QString::fromUtf8("提示：請輸入範圍1至60"));
        return;
    case layout::CountOutcome::NotANumber:
        throw AppError(layout::notAnIntegerMessage(text));
    case layout::CountOutcome::OutOfRange:
        ShowMessage(QString::fromUtf8("<超出範圍>請輸入1到60"));
        Edit1->clear();
        break;
    case layout::CountOutcome::Valid:
        ClearLayout();
        PlaceLeft = layout::PlaceMargin;
        PlaceTop = layout::PlaceMargin;
        for (int n = 1; n <= check.count; ++n) {
            StationMarker *marker = MakeMarker();
            const QString caption = "PC" + QString::number(n);
            marker->SetCaption(caption);
            marker->setObjectName(caption);
            const layout::Point at = layout::placeNext(PlaceLeft, PlaceTop, Panel2->width());
            marker->setGeometry(at.x, at.y, layout::MarkerWidth, layout::MarkerHeight);
        }
        Edit1->clear();
        break;
    }
    SaveLayout();
}

void TForm1::Button2Click(QObject *)
{
    ClearLayout();
}

void TForm1::SpeedButton2Click(QObject *)
{
    SaveLayout();
}

void TForm1::SpeedButton1Click(QObject *)
{
    const layout::IniDocument file = ReadLayoutFile(LayoutFilePath());
    ClearLayout();
    const layout::LoadedLayout loaded = layout::loadLayout(file, ControlNames, [](std::string_view text) {
        return FromSystemCodePage(text).toStdString();
    });
    for (const layout::MarkerRecord &record : loaded.markers) {
        StationMarker *marker = MakeMarker();
        marker->SetCaption(FromLayoutFileText(file, record.caption));
        marker->setObjectName(FromLayoutFileText(file, record.name));
        setBounds(marker, record.left, record.top, record.width, record.height);
    }
    if (loaded.refusedCaption) {
        StationMarker *marker = MakeMarker();
        marker->SetCaption(FromLayoutFileText(file, *loaded.refusedCaption));
        marker->setGeometry(QRect(QPoint(0, 0), NewLabelSize));
    }
    if (!loaded.error.empty())
        throw AppError(loaded.error);
}

void TForm1::SpeedButton3Click(QObject *)
{
    if (AskExit(this))
        Application->Terminate();
}

StationMarker *TForm1::MakeMarker()
{
    auto *marker = new StationMarker(Panel2);
    connect(marker, &StationMarker::clicked, this,
            [this, marker] { Application->Run([&] { LabelClick(marker); }); });
    marker->show();
    return marker;
}

// ------------------------------------------------------- marking and dragging

void TForm1::FormCreate(QObject *)
{
    IsDragging = false;
    DragControl = nullptr;
    Application->OnMessage = [this](const TMsg &msg, bool &handled) { AppMessage(msg, handled); };

    // The operator's own floor plan, when there is one. While it is still
    // being read, the window goes on showing itself and takes the picture
    // when it first draws it; a picture that takes longer replaces the
    // built-in one once it is read, the window answering meanwhile.
    if (FloorPlanFileBeingRead())
        new OnFirstPaint(Image1, [this] {
            WhenFloorPlanFileRead(this, FirstPaintWait,
                                  [this](FloorPlanFile plan) { showFloorPlan(*this, std::move(plan)); });
        });
    else
        showFloorPlan(*this, TakeFloorPlanFile());
}

void TForm1::LabelClick(QObject *Sender)
{
    if (RadioGroup1->ItemIndex() != NormalMode)
        return;
    if (auto *marker = qobject_cast<StationMarker *>(Sender))
        marker->SetColor(layout::toggledColour(marker->Color()));
}

void TForm1::AppMessage(const TMsg &Msg, bool &)
{
    if (RadioGroup1->ItemIndex() == NormalMode)
        return;

    switch (Msg.message) {
    case MessageId::MouseMove: {
        if (!IsDragging || !DragControl)
            return;
        // A drag whose release was never seen here (the mode changed while
        // the button was held) ends instead of jumping to an old press.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            IsDragging = false;
            DragControl = nullptr;
            return;
        }
        const QPoint cursor = QCursor::pos();
        QWidget *control = DragControl;
        const auto left = layout::acceptedLeft({DragOrigLeft, cursor.x() - DragStartPos.x(),
                                                control->width(), Panel2->width()});
        const auto top = layout::acceptedTop({DragOrigTop, cursor.y() - DragStartPos.y(),
                                              control->height(), Panel2->height()});
        // Each axis on its own: a refused proposal leaves that edge where it is.
        if (left || top)
            control->move(left.value_or(control->x()), top.value_or(control->y()));
        return;
    }
    case MessageId::LeftButtonDown: {
        IsDragging = true;
        DragStartPos = QCursor::pos();
        if (QWidget *picked = TopmostChildOfPanel2At(Panel2->mapFromGlobal(DragStartPos))) {
            DragOrigLeft = picked->x();
            DragOrigTop = picked->y();
            DragControl = picked;
        }
        return;
    }
    case MessageId::LeftButtonUp:
        IsDragging = false;
        DragControl = nullptr;
        return;
    default:
        return;
    }
}

QWidget *TForm1::TopmostChildOfPanel2At(const QPoint &point) const
{
    const QObjectList &children = Panel2->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *child = qobject_cast<QWidget *>(*it);
        if (child && !child->isHidden() && child->geometry().contains(point))
            return child;
    }
    return nullptr;
}

// ------------------------------------------------------------ layout steps

void ClearLayout()
{
    for (StationMarker *marker : Form1->Markers())
        delete marker;
    Form1->Image1->lower();
}

void SaveLayout()
{
    const QList<StationMarker *> markers = Form1->Markers();
    UpdateLayoutFile(LayoutFilePath(), [&](layout::IniDocument &file) {
        std::vector<layout::MarkerRecord> records;
        for (const StationMarker *marker : markers) {
            records.push_back({ToLayoutFileText(file, marker->Caption()), ToLayoutFileText(file, marker->objectName()),
                               marker->x(), marker->y(), marker->width(), marker->height()});
        }
        layout::saveLayout(records, file);
    });
}

