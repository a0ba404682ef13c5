#include "platform/scoped_ref.h"

#include <gtest/gtest.h>

namespace tarvello::platform {
namespace {

struct Counted {
    int references = 1;
};

int releases = 0;

struct CountingTraits {
    static Counted* retain(Counted* object) {
        ++object->references;
        return object;
    }
    static void release(Counted* object) {
        --object->references;
        ++releases;
    }
};

using Ref = ScopedRef<Counted*, CountingTraits>;

TEST(ScopedRef, AdoptTakesOverRetainAddsCopyRetainsMoveSteals) {
    Counted object;
    releases = 0;
    {
        Ref adopted = Ref::adopt(&object);
        EXPECT_EQ(object.references, 1);
        Ref retained = Ref::retain(&object);
        EXPECT_EQ(object.references, 2);
        Ref copy = adopted;
        EXPECT_EQ(object.references, 3);
        Ref moved = std::move(copy);
        EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
        EXPECT_EQ(object.references, 3);
        moved = retained;
        EXPECT_EQ(object.references, 3);
    }
    EXPECT_EQ(object.references, 0);
    EXPECT_EQ(releases, 4);  // one for the reference the assignment replaced
}

TEST(ScopedRef, OutFillsAnEmptyHandleAndEmptyHandlesReleaseNothing) {
    Counted object;
    releases = 0;
    {
        Ref empty;
        Ref viaOut;
        *viaOut.out() = &object;
        EXPECT_EQ(viaOut.get(), &object);
        Ref nullRetain = Ref::retain(nullptr);
        EXPECT_FALSE(nullRetain);
    }
    EXPECT_EQ(object.references, 0);
    EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace tarvello::platform
