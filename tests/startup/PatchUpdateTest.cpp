// Delta updates through the real pipeline: patches made by norhaven-pack diff,
// served by nginx and the dev server, applied by the updater. Whatever is
// wrong with a patch or its list, the file comes whole instead and the data
// folder ends exactly as the server's.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "engine/patch/ZstdPatch.h"
#include "startup/PatchList.h"
#include "startup/ResLoaderManager.h"
#include "tests/startup/PipelineFixture.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/NginxServer.h"

using namespace GameWork;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The seed picks the variant: newRelease() uses 3 for big.bin, while the "leading to another file"
// case uses 8 to get a second, different successor of the same old bytes.
std::string changed(const std::string& s, unsigned seed) { return withChangedRuns(s, 4, 300, seed); }

// Two releases: two large files with a few changed spots (patched), a small
// changed file (no patch is worth it), an unchanged one and a new one.
const FileSet& oldRelease() {
    // Built once and shared, because patchOf() and servePatch() hash these same bytes to find a
    // patch and its list entry.
    static const FileSet files = {{"big.bin", randomBytes(400000, 1)},
                                  {"mid/m.bin", randomBytes(120000, 2)},
                                  {"same.txt", "unchanged"},
                                  {"small.txt", "v1"}};
    return files;
}
const FileSet& newRelease() {
    // The two large files are derived from oldRelease(), so most of their bytes can be copied by a
    // patch. No name of the old release disappears here, so these tests do not cover removed
    // files.
    static const FileSet files = {{"big.bin", changed(oldRelease().at("big.bin"), 3)},
                                  {"mid/m.bin", changed(oldRelease().at("mid/m.bin"), 4)},
                                  {"same.txt", "unchanged"},
                                  {"small.txt", "v2, longer"},
                                  {"new.bin", randomBytes(30000, 5)}};
    return files;
}

// Each test calls prepare() first, then damages the served files if it wants to, starts a server,
// boots against it and waits for initialized() before it compares anything. Several tests repeat
// that cycle per case, so prepare() has to undo whatever the previous case left.
class PatchUpdateTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        allowError("Download Error:");  // a patch the server does not have, or cuts off
    }
    // Returns the raw status of std::system, so callers compare it with 0 only. The command's
    // output is discarded, and a failed run shows nothing but that status.
    static int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
    // The tests pass this path to keygen and read the public half from "key.pub" next to it.
    // keygen must have run before prepare() is asked to sign.
    std::string key() const { return (dir_.path() / "key").string(); }

    // A fresh engine and data folder: the old release is packaged (extraction
    // installs it), the new one served with its patches from norhaven-pack diff.
    std::string prepare(UpdateSite& site, bool sign = false) {
        startEngine({});
        // Forgets the saved AppVersion, which marks the packaged files as already extracted. If it
        // stayed, the old release would not be installed again for the next case.
        engine().settings().DeleteAll();
        fs::remove_all(dataDir());
        fs::remove_all(dir_.path() / "old");
        // initialized() only searches the log, so an "Initialize OK!!!" from an earlier case would
        // end the next runUntil() before its update had happened.
        log_.clear();
        // The reset comes before UpdateMode is switched on, so that it cannot undo the switch.
        AppConst::ResetDefaults();
        AppConst::UpdateMode = true;
        writePackage(appDir(), 1, oldRelease());
        // Version 2 is served against the packaged version 1. The returned text is what
        // expectDataEquals() later compares with the data folder's files.txt, byte for byte.
        const std::string list = site.publish(2, newRelease());
        for (const auto& [path, content] : oldRelease()) writeFile(dir_.path() / "old" / path, content);
        const std::string res = site.resDir().string();
        // res is passed twice: it holds the new release and is also where the tests then find
        // patches/ and files.txt.patches. This is EXPECT, not ASSERT, because ASSERT macros cannot
        // be used in a function that returns a value.
        EXPECT_EQ(run(packTool() + " diff " + (dir_.path() / "old").string() + " " + res + " " + res +
                      (sign ? " --sign " + key() : "")),
                  0);
        return list;
    }
    // The path follows from the MD5s of the old and the new content, not from the file's name. It
    // stays the same when servePatch() puts other bytes there.
    static fs::path patchOf(const UpdateSite& site, const std::string& name) {
        return site.resDir() / PatchList::PatchPath(Util::md5(oldRelease().at(name)), Util::md5(newRelease().at(name)));
    }
    // Serves bytes as name's patch and lists them with their true MD5 and the given size.
    static void servePatch(const UpdateSite& site, const std::string& name, const std::string& bytes, uint64_t listed) {
        // Because the list gets the true MD5 of these bytes, the updater's MD5 check passes and
        // the fault is met at another step: the size, the applying or the final file's MD5.
        writeFile(patchOf(site, name), bytes);
        const fs::path listPath = site.resDir() / "files.txt.patches";
        std::string out;
        // Rebuilds the list line by line, with a newline before every line but the first. The "|"
        // in the comparison keeps a name from matching a longer one that begins with it, as
        // "big.bin" would match "big.bin2".
        for (const std::string& line : ResourceList::SplitPieces(readFile(listPath))) {
            out += out.empty() ? "" : "\n";
            out += line.starts_with(name + "|")
                       ? PatchList::Line({name, Util::md5(oldRelease().at(name)), Util::md5(bytes), listed})
                       : line;
        }
        writeFile(listPath, out);
    }
    uint64_t patchBytes(const UpdateSite& site) const {
        uint64_t n = 0;
        for (const auto& [path, content] : readTree(site.resDir() / "patches")) n += content.size();
        return n;
    }
    // No whole-file request proves a patch only for a file that changed, and only once the run is
    // over, hence initialized(). An unchanged file would pass as well, so the tests also compare
    // the data folder.
    bool patched(const NginxServer& nginx, const std::string& name) const {
        return nginx.requestCount("/" + name + "?v=") == 0 && initialized();
    }
};

TEST_F(PatchUpdateTest, ChangedFilesArriveAsPatchesAndCountWhatCame) {
    UpdateSite site;
    const std::string list = prepare(site);
    NginxServer nginx;
    ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
    boot(nginx.baseUrl());
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    expectDataEquals(newRelease(), list);  // no patch or partial left behind either
    EXPECT_TRUE(patched(nginx, "big.bin"));
    EXPECT_TRUE(patched(nginx, "mid/m.bin"));
    EXPECT_EQ(nginx.requestCount("/patches/"), 2);
    EXPECT_EQ(nginx.requestCount("/small.txt?v="), 1);  // its patch was not worth writing
    EXPECT_EQ(nginx.requestCount("/new.bin?v="), 1);
    EXPECT_EQ(nginx.requestCount("/same.txt"), 0);
    // Equal totals mean that each patch was sent once and in full, with no bytes fetched again.
    EXPECT_EQ(nginx.bytesServed("/patches/"), patchBytes(site));
    // The two patched files hold 520000 bytes together, so this bound fails if a patch carries
    // much more than the changed spots.
    EXPECT_LT(patchBytes(site), 8000u);
    // The sum is the two patches, the 10 bytes of small.txt and the 30000 of new.bin. The lists
    // and the full sizes of the patched files are left out; downLoadSize counts in units of 1024
    // bytes.
    const double came = patchBytes(site) + newRelease().at("small.txt").size() + newRelease().at("new.bin").size();
    EXPECT_NEAR(ResLoaderManager::Instance()->downLoadSize, came / 1024.0, 0.01);
    EXPECT_TRUE(log_.contains("files.txt.patches: 2 patch(es)"));
}

// The list decides nothing unless it is trusted and well formed; else every changed file comes whole.
TEST_F(PatchUpdateTest, APatchListThatCannotBeTrustedOnlyMeansWholeFiles) {
    // The key pair is made once, before the loop, because prepare() signs with it in the cases
    // that ask for it.
    ASSERT_EQ(run(packTool() + " keygen " + key()), 0);
    // spoil runs after signing, and nullptr leaves the site as published. logged is a fragment of
    // the expected line, cut where the rest would vary.
    const struct {
        const char* name;
        bool keySet, sign;
        std::function<void(const UpdateSite&)> spoil;
        const char* logged;
        bool usesPatches;
    } cases[] = {
        {"signed", true, true, nullptr, "files.txt.patches: 2 patch(es)", true},
        {"unsigned with a key set", true, false, nullptr,
         "patch list ignored, changed files come whole: files.txt.patches.sig could not be fetched", false},
        {"changed after signing", true, true,
         [](const UpdateSite& s) {
             // One added newline leaves the entries as they were but changes the signed bytes,
             // which is enough to have the list refused.
             writeFile(s.resDir() / "files.txt.patches", readFile(s.resDir() / "files.txt.patches") + "\n");
         },
         "patch list ignored, changed files come whole: files.txt.patches: ", false},
        {"for another version", false, false,
         [](const UpdateSite& s) {
             const std::string text = readFile(s.resDir() / "files.txt.patches");
             // substr() starts at the first newline, so only the version line is replaced and all
             // patch entries stay valid. The version alone causes the refusal.
             writeFile(s.resDir() / "files.txt.patches", "version|1" + text.substr(text.find('\n')));
         },
         "patch list is for version 1, the resource list is version 2", false},
        {"a malformed line", false, false,
         [](const UpdateSite& s) {
             // The two good entries before this line are not used either: one bad line refuses the
             // whole list.
             writeFile(s.resDir() / "files.txt.patches",
                       readFile(s.resDir() / "files.txt.patches") + "\nbig.bin|x|y|1");
         },
         "patch list line refused (an MD5 is not 32 hexadecimal digits): big.bin|x|y|1", false},
        {"a path that leaves the folder", false, false,
         [](const UpdateSite& s) {
             // Both MD5s and the size are well formed, which leaves the path as the only ground
             // for refusal.
             writeFile(s.resDir() / "files.txt.patches", readFile(s.resDir() / "files.txt.patches") + "\n../big.bin|" +
                                                             std::string(32, 'a') + "|" + std::string(32, 'b') + "|9");
         },
         "patch list line refused (", false},
        {"no patch list", false, false, [](const UpdateSite& s) { fs::remove(s.resDir() / "files.txt.patches"); },
         "no patch list files.txt.patches", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSite site;
        const std::string list = prepare(site, c.sign);
        // Set after prepare(), which resets AppConst.
        AppConst::ResourcePublicKey = c.keySet ? readFile(dir_.path() / "key.pub") : "";
        if (c.keySet) {
            // With a key set, the resource list and the version file are signed too, so that only
            // the patch list is in question and the update itself can go on.
            ASSERT_EQ(run(packTool() + " sign " + (site.resDir() / "files.txt").string() + " " + key()), 0);
            ASSERT_EQ(run(packTool() + " sign " + site.root() + "/norhavn/hotfix/unity-app-force-update " + key()), 0);
        }
        if (c.spoil) c.spoil(site);
        NginxServer nginx;
        ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
        boot(nginx.baseUrl());
        ASSERT_TRUE(runUntil([&] { return initialized(); }));
        expectDataEquals(newRelease(), list);
        EXPECT_TRUE(log_.contains(c.logged)) << ::testing::PrintToString(log_.lines(engine::LogLevel::Warning));
        EXPECT_EQ(patched(nginx, "big.bin"), c.usesPatches);
        EXPECT_EQ(patched(nginx, "mid/m.bin"), c.usesPatches);
        EXPECT_EQ(nginx.requestCount("/patches/"), c.usesPatches ? 2 : 0);
        // Keeps the key out of the next case. If an ASSERT leaves the loop early, TearDown()
        // clears it instead.
        AppConst::ResourcePublicKey.clear();
    }
}

// Whatever a patch does wrong, that file comes whole, once; the others are still patched.
TEST_F(PatchUpdateTest, AHostilePatchEndsInTheWholeFile) {
    std::string otherOld, otherNew, bomb, error;
    // Another version of the old file (its bytes stand elsewhere): the patch copies from the wrong places.
    ASSERT_TRUE(
        engine::ZstdPatch::Create(oldRelease().at("big.bin") + "longer", newRelease().at("big.bin"), otherOld, error))
        << error;
    // This patch fits the installed file and applies without an error, but yields other content.
    // Only the MD5 check of the result can notice it.
    ASSERT_TRUE(
        engine::ZstdPatch::Create(oldRelease().at("big.bin"), changed(oldRelease().at("big.bin"), 8), otherNew, error))
        << error;
    // 64 << 20 is 67108864, the size named in the expected reason. Zeros compress to very little,
    // so the download is small and the declared output size is what gives it away.
    ASSERT_TRUE(engine::ZstdPatch::Create("", std::string(64 << 20, '\0'), bomb, error)) << error;
    const struct {
        const char* name;
        std::function<void(const UpdateSite&)> spoil;
        const char* reason;
    } cases[] = {
        {"missing", [](const UpdateSite& s) { fs::remove(patchOf(s, "big.bin")); }, "its download failed twice"},
        {"corrupted",
         [](const UpdateSite& s) {
             std::string p = readFile(patchOf(s, "big.bin"));
             // Flips a single bit and leaves the list alone, so the size still matches and the MD5
             // does not.
             p[p.size() / 2] ^= 0x20;
             writeFile(patchOf(s, "big.bin"), p);
         },
         "the patch's MD5 differs from the patch list"},
        {"truncated",
         [](const UpdateSite& s) {
             const std::string p = readFile(patchOf(s, "big.bin")).substr(0, 1000);
             // Size and MD5 are listed for the shortened bytes, so the download succeeds and the
             // fault shows only when the patch is applied.
             servePatch(s, "big.bin", p, p.size());
         },
         "cannot apply it: the patch ends early"},
        {"longer than listed",
         [](const UpdateSite& s) {
             const std::string p = readFile(patchOf(s, "big.bin"));
             // The MD5 is that of all the bytes while the size is 100 too low, so the transfer
             // itself is what fails, on both tries.
             servePatch(s, "big.bin", p, p.size() - 100);
         },
         "its download failed twice"},
        {"made from another old file",
         [&](const UpdateSite& s) { servePatch(s, "big.bin", otherOld, otherOld.size()); },
         "cannot apply it: cannot apply the patch: "},
        {"leading to another file", [&](const UpdateSite& s) { servePatch(s, "big.bin", otherNew, otherNew.size()); },
         "the patched file's MD5 differs from the resource list"},
        {"a decompression bomb", [&](const UpdateSite& s) { servePatch(s, "big.bin", bomb, bomb.size()); },
         "cannot apply it: the patch declares 67108864 bytes, more than the "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSite site;
        const std::string list = prepare(site);
        c.spoil(site);
        NginxServer nginx;
        ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
        boot(nginx.baseUrl());
        ASSERT_TRUE(runUntil([&] { return initialized(); }));
        expectDataEquals(newRelease(), list);
        // The reason is matched from its opening bracket on, so each case must fail at its own
        // step and not merely fall back for some other cause.
        EXPECT_TRUE(log_.contains(engine::LogLevel::Warning,
                                  "patch not used for " + (dataDir() / "big.bin").string() + " (" + c.reason))
            << ::testing::PrintToString(log_.lines(engine::LogLevel::Warning));
        EXPECT_EQ(nginx.requestCount("/big.bin?v="), 1);
        EXPECT_TRUE(patched(nginx, "mid/m.bin"));
    }
}

// What a run killed while patching leaves: the patch half downloaded and the
// target's partial half written, neither with a validator. The next run
// starts both over and still ends with the server's files, patched.
TEST_F(PatchUpdateTest, ARunKilledWhilePatchingLeavesNothingTheNextRunTrusts) {
    UpdateSite site;
    const std::string list = prepare(site);
    for (const auto& [path, content] : oldRelease()) writeFile(dataDir() / path, content);
    writeFile(dataDir() / "files.txt", resourceListText(1, oldRelease()));
    // prepare() has deleted this setting, so the test puts it back to match the old release it has
    // just written into the data folder.
    engine().settings().SetInt("AppVersion", AppConst::AppVersion);  // extracted before
    writeFile(dataDir() / "big.bin.patch.part", readFile(patchOf(site, "big.bin")).substr(0, 500));
    // The first 100000 bytes are right and the tail is wrong, so a run that continued this partial
    // would end with a wrong MD5.
    writeFile(dataDir() / "big.bin.part", newRelease().at("big.bin").substr(0, 100000) + "garbage");
    NginxServer nginx;
    ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
    boot(nginx.baseUrl());
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    EXPECT_FALSE(log_.contains(engine::LogLevel::Info, (dataDir() / "files.txt").string()));  // no extraction
    expectDataEquals(newRelease(), list);
    // Equal data alone could also come from a whole download after a failed patch. This shows that
    // the stale partials did not cause that fallback.
    EXPECT_TRUE(patched(nginx, "big.bin"));
    EXPECT_TRUE(patched(nginx, "mid/m.bin"));
}

// A patch cut off on the way is resumed where it ended, like any download.
TEST_F(PatchUpdateTest, ACutOffPatchIsResumedFromTheDevServer) {
    UpdateSite site;
    const std::string list = prepare(site);
    DevServerProcess server;
    // The fault hits the first request for each .zst file and spares the lists and whole files. A
    // second failure would make the updater give up the patch, so one is the most this test can
    // use.
    ASSERT_TRUE(server.start(site.root(), {"--fault-first", "1", "--fault", "truncate", "--only", ".zst"}));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    expectDataEquals(newRelease(), list);
    for (const std::string name : {"big.bin", "mid/m.bin"}) {
        const std::string patch = "/" + fs::relative(patchOf(site, name), site.resDir()).string();
        // 206 is Partial Content: the second request asked for a range and received only the rest.
        // A restart from the beginning would show a second 200.
        EXPECT_EQ(server.requests(patch), (std::vector<std::string>{"200 truncate", "206 -"})) << name;
        EXPECT_EQ(server.requestCount("/" + name + "?v="), 0) << name;
    }
}

}  // namespace
