// Drops on a data view: which file drops are taken, refusal while the
// view's layers are locked, and records getting the cell dropped on.
#include "ViewTestRig.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include "views/DataViewLocation.h"

#include <vk/IDragDropData.h>

#include <qvl/helpers/QVLPluginImpl.h>

#include <ScratchFolder.h>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// A drag-and-drop record as the tabs make them: data or a source, a target
// and an action.
class CDragDropData : public vk::IDragDropData, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDragDropData)
    int QueryInterface(const char* id, void** out) override
    {
        // IObject and IObjectBase are answered through the IDragDropData part, so whichever of the
        // three ids is asked for, the pointer comes from the same base of this object.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDragDropData>(vk::IDragDropData::IID(), this),
                                    qvl::QueryPart<vk::IDragDropData>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDragDropData>(qvl::IObjectBase::IID(), this)});
    }
    int GetData(qvl::IObject** out) override { return Get(m_data, out); }
    int SetData(qvl::IObject* data) override { return Set(m_data, data); }
    int GetSource(qvl::IObject** out) override { return Get(m_source, out); }
    int SetSource(qvl::IObject* source) override { return Set(m_source, source); }
    int GetTarget(qvl::IObject** out) override { return Get(m_target, out); }
    int SetTarget(qvl::IObject* target) override { return Set(m_target, target); }
    int GetDropAction(int* out) override
    {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = m_action;
        return 0;
    }
    int SetDropAction(int action) override
    {
        m_action = action;
        return 0;
    }

private:
    static int Get(const qvl::Ref<qvl::IObject>& held, qvl::IObject** out)
    {
        // Copies the held Ref and detaches the copy, so the caller gets a reference of its own and
        // the record keeps its own. A slot that was never set gives a null object with status 0;
        // the test of a drop without a cell relies on that.
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = qvl::Ref<qvl::IObject>(held).Detach();
        return 0;
    }
    static int Set(qvl::Ref<qvl::IObject>& held, qvl::IObject* object)
    {
        held = object;
        return 0;
    }
    qvl::Ref<qvl::IObject> m_data, m_source, m_target;
    int m_action = vk::DROP_ACTION_COPY;
};

// The tabs' factory of records and of the locations that name cells.
class CDragDropFactory : public vk::IDragDropDataFactory, public qvl::QVLPluginImpl, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDragDropFactory)
    QVL_IMPLEMENT_QVLPLUGIN()
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDragDropDataFactory>(vk::IDragDropDataFactory::IID(), this),
                                    qvl::QueryPart<vk::IDragDropDataFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDragDropDataFactory>(qvl::IObjectBase::IID(), this)});
    }
    // Each call makes a new location and detaches it, which leaves the caller with the reference
    // to release. It is the real CDataViewLocation, so a test can query a dropped record's target
    // for its cell.
    int CreateDataViewLocation(vk::IDataViewLocation** out) override
    {
        *out = qvl::Ref<vk::IDataViewLocation>(new CDataViewLocation()).Detach();
        return 0;
    }
    int CreateDragDropData(vk::IDragDropData** out) override
    {
        *out = qvl::Ref<vk::IDragDropData>(new CDragDropData()).Detach();
        return 0;
    }
};

class ViewDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cast picks the interface base of a class that has several. The temporary Ref ends
        // with this statement, so the fixture keeps no reference of its own to the factory.
        wiring.Set("DragDropDataFactory",
                   static_cast<vk::IDragDropDataFactory*>(qvl::Ref<CDragDropFactory>(new CDragDropFactory()).Get()));
        // Opening for writing creates each file empty, and the temporary QFile closes it again.
        // "gone.jpg" is left out on purpose of this list: the cases use it as a path that does not
        // exist.
        for (const char* name : {"a.JPG", "b.jpg", "c.jpg", "a.tar.gz", "b.tar.gz", "plain"})
            QFile(FilePath(name)).open(QIODevice::WriteOnly);
        QDir(QString::fromStdString(folder.String())).mkdir("sub");
    }
    void TearDown() override { wiring.Unset("DragDropDataFactory"); }
    // Builds a payload of local file URLs without looking at the disk, so it can name folders and
    // missing files too. The fixture owns the result; callers must not delete it.
    QMimeData* Files(std::initializer_list<const char*> names)
    {
        auto* mime = new QMimeData();
        QList<QUrl> urls;
        for (const char* name : names)
            urls.push_back(QUrl::fromLocalFile(FilePath(name)));
        mime->setUrls(urls);
        owned.emplace_back(mime);
        return mime;
    }

    Wiring wiring{false};
    QString FilePath(const char* name) const { return QString::fromStdString((folder / name).string()); }

    qvltest::ScratchFolder folder{"view-drops"};
    // Declared last and so destroyed first: payloads go before the folder their URLs point into.
    std::vector<std::unique_ptr<QMimeData>> owned;
};

}  // namespace

TEST_F(ViewDropTest, FileDropsNeedExistingFilesOfOneCompleteSuffix)
{
    // An initializer_list does not own its names. The arrays behind these lists live as long as
    // the cases array because they are written in its braces; a Case filled from a temporary list
    // elsewhere would dangle.
    struct Case {
        std::initializer_list<const char*> files;
        bool accepted;
    };
    // Order matters: "plain" then "b.jpg" passes because the suffix is set by the first file that
    // has one, while "b.jpg" then "plain" fails because jpg is already required. For "a.tar.gz"
    // the whole "tar.gz" is compared.
    const Case cases[] = {
        {{"b.jpg", "c.jpg"}, true},       {{"a.JPG", "b.jpg"}, false},  // suffixes compared case-sensitively
        {{"a.tar.gz", "b.tar.gz"}, true}, {{"plain", "b.jpg"}, true},   // files before the first suffix may have none
        {{"b.jpg", "plain"}, false},      {{"b.jpg", "sub"}, false},    // a folder
        {{"b.jpg", "gone.jpg"}, false},
    };
    // The label is the first name only, and four of the seven rows start with "b.jpg", so a
    // failure there has to be told apart by its expected value and order.
    for (const Case& c : cases)
        EXPECT_EQ(CDataViewWidget::IsAcceptableFileDrop(Files(c.files)), c.accepted) << *c.files.begin();
    EXPECT_FALSE(CDataViewWidget::IsAcceptableFileDrop(nullptr));
    // The empty payload goes to the back of owned, where the last check picks it up again. A call
    // to Files() in between would put another payload there.
    EXPECT_FALSE(CDataViewWidget::IsAcceptableFileDrop(owned.emplace_back(new QMimeData()).get()));
    EXPECT_EQ(CDataViewWidget::DropMimeData(nullptr, false, QPoint(0, 0)), qvl::STATUS_NULL_POINTER);
    EXPECT_EQ(CDataViewWidget::DropMimeData(owned.back().get(), false, QPoint(0, 0)), qvl::STATUS_FAIL);
}

TEST_F(ViewDropTest, LockedLayersRefuseEveryDragAtEntry)
{
    qvl::Ref<CDataView> view = NewView();
    CDataViewWidget* widget = view->Widget();
    // The same payload is used before and after locking, so the first acceptance shows that the
    // later refusal comes from the lock and not from the files.
    QMimeData* files = Files({"b.jpg", "c.jpg"});
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        EXPECT_TRUE(enter.isAccepted());
    }
    view->SetLayersLocked(true);
    // A fresh event is needed, as the first one already carries its accepted state.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
}

TEST_F(ViewDropTest, DroppedRecordGetsTheCellAsItsTarget)
{
    qvl::Ref<CDataView> view = NewView();
    CDataViewWidget* widget = view->Widget();
    // The payload stores a bare address and holds no reference, so this Ref has to outlive the
    // drops.
    qvl::Ref<CDragDropData> record(new CDragDropData());
    QMimeData mime;
    // The inner cast fixes which base the address names before the type is lost in void*. Passing
    // record.Get() straight to void* could name another part of the object.
    mime.setProperty(vk::kDragDropDataProperty,
                     QVariant::fromValue(static_cast<void*>(static_cast<vk::IDragDropData*>(record.Get()))));

    // Without a cell the drop does nothing.
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        qvl::Ref<qvl::IObject> target;
        record->GetTarget(target.OutParam());
        EXPECT_FALSE(target);
    }
    // Column 1 and row 0 differ, so a swap of the two would show in the checks below.
    widget->SetViewLocation(QPoint(1, 0));
    widget->SetViewLocation(QPoint(-1, 2));  // refused: the cell stays
    EXPECT_EQ(widget->GetViewLocation(), QPoint(1, 0));
    // A drop follows the entry the view accepted.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    qvl::Ref<qvl::IObject> target;
    record->GetTarget(target.OutParam());
    qvl::Ref<vk::IDataViewLocation> location = qvl::QueryRef<vk::IDataViewLocation>(target.Get());
    ASSERT_TRUE(location);
    int cell[2] = {};
    location->GetLocation(cell);
    EXPECT_EQ(cell[0], 1);
    EXPECT_EQ(cell[1], 0);
    EXPECT_TRUE(drop.isAccepted());
}

// Only a record is taken from a drag's payload: any other object carried
// there is reported and the drop changes nothing.
TEST_F(ViewDropTest, APayloadThatIsNoRecordIsLeftAlone)
{
    qvl::Ref<CDataView> view = NewView();
    CDataViewWidget* widget = view->Widget();
    widget->SetViewLocation(QPoint(0, 0));
    // A location is an object of the interface family but no record. Its cell is expected to stay
    // at -1, -1, which differs from the view's 0, 0, so a drop that wrote into it would show.
    qvl::Ref<CDataViewLocation> stranger(new CDataViewLocation());
    QMimeData mime;
    mime.setProperty(vk::kDragDropDataProperty,
                     QVariant::fromValue(static_cast<void*>(static_cast<qvl::IObject*>(stranger.Get()))));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the payload is only looked at when dropped";
    ::testing::internal::CaptureStdout();
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Starts the event as refused, so an accepted state afterwards could come only from the view.
    drop.ignore();
    QApplication::sendEvent(widget, &drop);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_ASSERT_AND_RETURN_IF_NULL: ["), std::string::npos) << printed;
    EXPECT_FALSE(drop.isAccepted());
    // Starts at 0, so the two -1 values must have been written by the location.
    int cell[2] = {};
    stranger->GetLocation(cell);
    EXPECT_EQ(cell[0], -1);
    EXPECT_EQ(cell[1], -1);
}
