// What a screen reader is told about each control and each station marker.
#include "FormTestKit.h"

#include "BevelPanel.h"
#include "RadioGroup.h"
#include "SpeedButton.h"

#include <QAccessible>
#include <QRadioButton>

// Checks the role, name and state that Qt's accessibility interfaces report for the main window,
// its controls and its station markers. Each test, and each row of the controls table, gets its
// own form from init(), so marks, modes and loaded markers don't carry over. The table covers what
// the window holds from the start; the other tests first create markers, through OK or a layout
// file, and then query them.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void markerIsACheckBoxCheckedWhileMarked();
    void markerNameIsTheCaptionAsRead();

private:
    std::unique_ptr<TForm1> form;
};

void TestAccessibility::init()
{
    form = showFreshForm();
}

// The caption test leaves a sys.ini beside the executable, so the file is removed here as well as
// before the next form is built.
void TestAccessibility::cleanup()
{
    form.reset();
    QFile::remove(layoutFile());
}

void TestAccessibility::controls_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    QTest::newRow("window") << "Form1" << QAccessible::Window << QString::fromUtf8("網咖介面_場地佈置");
    QTest::newRow("count label") << "Label1" << QAccessible::StaticText << QString::fromUtf8("新增台數：");
    // An edit field has no caption of its own, so it must be announced with the text of Label1,
    // the same string as in the row above.
    QTest::newRow("count field") << "Edit1" << QAccessible::EditableText << QString::fromUtf8("新增台數：");
    QTest::newRow("OK") << "Button1" << QAccessible::Button << "OK";
    QTest::newRow("Reset") << "Button2" << QAccessible::Button << "Reset";
    QTest::newRow("Load") << "SpeedButton1" << QAccessible::Button << "Load";
    QTest::newRow("Save") << "SpeedButton2" << QAccessible::Button << "Save";
    QTest::newRow("Exit") << "SpeedButton3" << QAccessible::Button << "Exit";
    QTest::newRow("mode group") << "RadioGroup1" << QAccessible::Grouping << QString::fromUtf8("模式");
    QTest::newRow("control panel") << "Panel1" << QAccessible::Pane << QString::fromUtf8("控制面板");
    QTest::newRow("layout panel") << "Panel2" << QAccessible::Pane << QString::fromUtf8("場地佈置");
    QTest::newRow("floor plan") << "Image1" << QAccessible::Graphic << QString::fromUtf8("平面圖");
    QTest::newRow("splitter") << "Splitter1" << QAccessible::Splitter << QString::fromUtf8("分隔線");
}

void TestAccessibility::controls()
{
    QFETCH(QString, objectName);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    // findChild() searches only below the form and would not find the form itself, hence the
    // separate case for Form1.
    QWidget *control = objectName == "Form1" ? form.get() : form->findChild<QWidget *>(objectName);
    QVERIFY(control);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestAccessibility::markerIsACheckBoxCheckedWhileMarked()
{
    pressOk(*form, "2");
    // The list counts from 0, so index 1 is the second marker, PC2.
    StationMarker *marker = form->Markers()[1];
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(marker);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QCOMPARE(accessible->text(QAccessible::Name), QString("PC2"));
    QVERIFY(accessible->state().checkable);
    QVERIFY(!accessible->state().checked);

    Mouse(form.get()).click(globalCentre(marker));
    QVERIFY(marker->IsMarked());
    // The interface fetched before the click is asked again, so it must report the marker's
    // present state, not the one at query time.
    QVERIFY(accessible->state().checked);

    // A screen reader's press clicks the marker as the mouse would.
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!marker->IsMarked());
    // The marker is unmarked at this point, so a press that wrongly took effect in design mode
    // would show as a mark.
    form->RadioGroup1->SetItemIndex(0); // design mode: a click marks nothing
    actions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!marker->IsMarked());
    form->RadioGroup1->SetItemIndex(1);

    // The markers are reachable from the layout panel in the tree.
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(form->Panel2);
    // indexOfChild() gives -1 for an interface that is not a child of the panel.
    QCOMPARE(panel->indexOfChild(accessible) >= 0, true);

    // The mode items are announced with their texts.
    QAccessibleInterface *design = QAccessible::queryAccessibleInterface(form->RadioGroup1->Item(0));
    QCOMPARE(design->role(), QAccessible::RadioButton);
    QCOMPARE(design->text(QAccessible::Name), QString::fromUtf8("設計模式"));
}

void TestAccessibility::markerNameIsTheCaptionAsRead()
{
    writeLayoutFile("[sys]\r\ncount=2\r\n[PC1]\r\nCaption=A&&B&c\r\n");
    // The box is modal, so without answerBox() the click would not return.
    answerBox([&] { form->SpeedButton1->click(); }); // refused as a name, kept as the caption
    QCOMPARE(form->Markers().size(), 1);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(form->Markers()[0]);
    // "&&" stands for one literal ampersand and a single "&" only marks the shortcut letter, so
    // A&&B&c is read as A&Bc.
    QCOMPARE(accessible->text(QAccessible::Name), QString("A&Bc"));
}

CAFELAYOUT_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
