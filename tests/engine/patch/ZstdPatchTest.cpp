// Patches between two versions of a file: the round trip, and the patches a
// hostile server could send, each refused with its reason before it can
// take more memory or bytes than allowed.
#include <zstd.h>

#include <gtest/gtest.h>

#include "engine/patch/ZstdPatch.h"
#include "tests/support/EngineFixture.h"

using engine::ZstdPatch;
using testsupport::randomBytes;
using testsupport::readFile;
using testsupport::withChangedRuns;
using testsupport::writeFile;

namespace {

// 8 runs of 500 bytes are about 4 KB of new data, the figure behind the 8 KB limit on the patch
// size below.
std::string changed(const std::string& s, unsigned seed) { return withChangedRuns(s, 8, 500, seed); }

// out holds whatever the sink received, also when ok is false, so a refused patch can still be
// checked for how much it let through.
struct Applied {
    bool ok;
    std::string out, error;
};

// Both files are overwritten at each call, so one folder serves many cases. The sink returns true
// each time: a refusal comes from Apply and not from the receiver.
Applied apply(const testsupport::TempDir& dir, const std::string& old, const std::string& patch, uint64_t most) {
    writeFile(dir / "old", old);
    writeFile(dir / "patch", patch);
    Applied a;
    a.ok = ZstdPatch::Apply((dir / "old").string(), (dir / "patch").string(), most,
                            [&](const char* d, size_t n) { return a.out.append(d, n), true; }, a.error);
    return a;
}

TEST(ZstdPatchTest, APatchTurnsTheOldBytesIntoTheNewOnes) {
    testsupport::TempDir dir;
    // Random bytes do not compress, so a small patch can only come from matches with the old file.
    const std::string old = randomBytes(3 << 20, 1), fresh = changed(old, 2);
    std::string patch, error;
    ASSERT_TRUE(ZstdPatch::Create(old, fresh, patch, error)) << error;
    EXPECT_LT(patch.size(), 8 * 1024u);  // the changed 4 KB and little else
    const Applied a = apply(dir, old, patch, fresh.size());
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_TRUE(a.out == fresh);
    // An empty old file is a patch from nothing.
    ASSERT_TRUE(ZstdPatch::Create("", "abc", patch, error)) << error;
    EXPECT_EQ(apply(dir, "", patch, 3).out, "abc");
}

TEST(ZstdPatchTest, HostilePatchesAreRefusedWithTheirReason) {
    testsupport::TempDir dir;
    const std::string old = randomBytes(200000, 3), fresh = changed(old, 4);
    std::string patch, bomb, error;
    ASSERT_TRUE(ZstdPatch::Create(old, fresh, patch, error)) << error;
    // 64 << 20 = 67108864 zero bytes shrink to a small patch that declares its full size, 64 times
    // the cap of 1 << 20 used for it below.
    ASSERT_TRUE(ZstdPatch::Create("", std::string(64 << 20, '\0'), bomb, error)) << error;
    // The same bomb without a declared size: it must not be decoded to find out.
    std::string undeclared(ZSTD_compressBound(1 << 20), '\0');
    {
        ZSTD_CCtx* c = ZSTD_createCCtx();
        // With the whole input given in one ending call, zstd knows the size and would write it
        // into the frame header unless told not to.
        ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 0);
        const std::string zeros(1 << 20, '\0');
        ZSTD_inBuffer in{zeros.data(), zeros.size(), 0};
        ZSTD_outBuffer out{undeclared.data(), undeclared.size(), 0};
        // 0 means the frame is complete and flushed; the buffer of ZSTD_compressBound bytes has
        // room for it in one call.
        ASSERT_EQ(ZSTD_compressStream2(c, &out, &in, ZSTD_e_end), 0u);
        undeclared.resize(out.pos);
        ZSTD_freeCCtx(c);
    }
    const struct {
        const char* name;
        std::string old, patch;
        uint64_t most;
        const char* reason;
    } cases[] = {
        {"truncated", old, patch.substr(0, patch.size() / 2), fresh.size(), "the patch ends early"},
        {"made from another old file", randomBytes(200000, 9), patch, fresh.size(), "cannot apply the patch"},
        {"declares more than allowed", "", bomb, 1 << 20, "the patch declares 67108864 bytes, more than the 1048576"},
        {"declares no size", "", undeclared, 1 << 20, "the patch does not declare its size"},
        {"bytes after its frame", old, patch + "tail", fresh.size(), "bytes after the patch's frame"},
        {"not a patch", old, "plain text", fresh.size(), "not a zstd frame"},
        {"empty", old, "", fresh.size(), "the patch is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Applied a = apply(dir, c.old, c.patch, c.most);
        EXPECT_FALSE(a.ok);
        EXPECT_NE(a.error.find(c.reason), std::string::npos) << a.error;
        // Bytes may reach the sink before a fault is found, but even then not more than the cap.
        EXPECT_LE(a.out.size(), c.most);
    }
}

}  // namespace
