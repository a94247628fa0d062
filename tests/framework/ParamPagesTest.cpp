// The page list owns its pages, keeps them in order, and destroys them first to last.

#include "pages/ParamPage.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A page that writes its name into a shared journal when its hooks run or it is destroyed.
class JournalPage : public TParamPage {
public:
    // The journal is held by reference and written to from the destructor, so it must outlive the
    // page. The fixture's journal does, since the lists are locals of the test bodies.
    JournalPage(QString name, QStringList& journal) : FName(std::move(name)), FJournal(journal) {}
    ~JournalPage() override { FJournal << "destroyed " + FName; }
    void UpdatePage() override { FJournal << "UpdatePage " + FName; }
    void UpdateObject() override { FJournal << "UpdateObject " + FName; }

private:
    QString FName;
    QStringList& FJournal;
};

QStringList Names(const TParamPages& list) {
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Items(i)->objectName();
    return names;
}

class ParamPagesTest : public testing::Test {
protected:
    // The returned pointer is only borrowed: after SetOwner the list deletes the page. The same
    // name goes to the journal and to objectName, so Names() and the journal can be compared with
    // the same strings.
    JournalPage* Add(const QString& name, TParamPages& list) {
        auto* page = new JournalPage(name, journal);
        page->setObjectName(name);
        page->SetOwner(&list);
        return page;
    }
    QStringList journal;
};

TEST_F(ParamPagesTest, NewListIsEmptyAndDestroysNothing) {
    {
        TParamPages list;
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.PageIndex(), 0);
        EXPECT_FALSE(list.HasStore());
        // A page that never had SetTag answers to tag 0, so this shows that an empty list doesn't
        // report such a page.
        EXPECT_EQ(list.PageIndexByTag(0), -1);
    }
    // Checked after the inner block, when the list's destructor has already run.
    EXPECT_TRUE(journal.isEmpty());
}

TEST_F(ParamPagesTest, DestroyingOnePageClosesUpItsSlot) {
    TParamPages list;
    Add("a", list);
    auto* b = Add("b", list);
    auto* c = Add("c", list);
    // The page has to take itself out of the list here, or the list would delete it a second time
    // at the end of the test.
    delete b;
    EXPECT_EQ(Names(list), QStringList({"a", "c"}));
    EXPECT_EQ(c->Index(), 1);
}

TEST_F(ParamPagesTest, SetOwnerWithTheSameListMovesThePageToTheEnd) {
    TParamPages list;
    auto* a = Add("a", list);
    Add("b", list);
    Add("c", list);
    // Naming the same owner again is not a no-op: the page is taken out and appended, so a, b, c
    // becomes b, c, a and its index goes from 0 to 2.
    a->SetOwner(&list);
    EXPECT_EQ(Names(list), QStringList({"b", "c", "a"}));
    EXPECT_EQ(a->Index(), list.Count() - 1);
    EXPECT_EQ(a->Owner(), &list);
}

TEST_F(ParamPagesTest, DetachingTheOnlyPageFreesTheStoreAndALaterInsertRecreatesIt) {
    TParamPages list;
    auto* a = Add("a", list);
    // Until it is attached again below, the page belongs to no list and nothing would delete it.
    a->SetOwner(nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.HasStore());
    EXPECT_EQ(a->Owner(), nullptr);
    a->SetOwner(&list);
    EXPECT_TRUE(list.HasStore());
    EXPECT_EQ(Names(list), QStringList({"a"}));
}

TEST_F(ParamPagesTest, MovingAPageToAnotherListLeavesTheFirst) {
    TParamPages first, second;
    auto* a = Add("a", first);
    Add("b", first);
    a->SetOwner(&second);
    EXPECT_EQ(Names(first), QStringList({"b"}));
    EXPECT_EQ(Names(second), QStringList({"a"}));
}

TEST_F(ParamPagesTest, DestroyingTheListDestroysItsPagesFirstToLast) {
    // Held by pointer so that the list can be destroyed while the test is still running and can
    // read the journal.
    auto list = std::make_unique<TParamPages>();
    Add("a", *list);
    Add("b", *list);
    Add("c", *list);
    list.reset();
    EXPECT_EQ(journal, QStringList({"destroyed a", "destroyed b", "destroyed c"}));
}

TEST_F(ParamPagesTest, IndexOutsideTheListRaisesTheListIndexError) {
    TParamPages list;
    Add("a", list);
    struct Case {
        int index;
        const char* message;
    };
    // With one page only index 0 is valid, so 1 is the nearest index above the range and -1 the
    // nearest below.
    for (const Case& c :
         {Case{1, "List index out of bounds (1)"}, Case{-1, "List index out of bounds (-1)"}}) {
        try {
            list.Items(c.index);
            // Reached only when Items() returns. The try block is used because the message is
            // checked too, not just the type.
            ADD_FAILURE() << "no error for index " << c.index;
        } catch (const EListError& e) {
            EXPECT_EQ(ToUtf8(e.Message()), c.message);
        }
    }
    TParamPages empty;
    EXPECT_THROW(empty.Items(0), EListError);
}

TEST_F(ParamPagesTest, PageIndexByTagFindsTheFirstPageWithTheTag) {
    TParamPages list;
    Add("a", list);
    Add("b", list)->SetTag(7);
    // Two pages share tag 7, so the search must stop at index 1 and not go on to 2.
    Add("c", list)->SetTag(7);
    EXPECT_EQ(list.PageIndexByTag(0), 0);
    EXPECT_EQ(list.PageIndexByTag(7), 1);
    EXPECT_EQ(list.PageIndexByTag(8), -1);
}

TEST_F(ParamPagesTest, UpdateHooksRunOnEveryPageInOrder) {
    TParamPages list;
    Add("a", list);
    Add("b", list);
    list.UpdatePage();
    list.UpdateObject();
    // The list is still alive here, so the journal has no "destroyed" entries yet.
    EXPECT_EQ(journal, QStringList({"UpdatePage a", "UpdatePage b", "UpdateObject a", "UpdateObject b"}));
}

TEST_F(ParamPagesTest, PageIndexIsStoredUnchanged) {
    TParamPages list;
    // The list is empty, so no page has this index: the setter neither checks nor clamps it.
    list.SetPageIndex(-5);
    EXPECT_EQ(list.PageIndex(), -5);
}

} // namespace
