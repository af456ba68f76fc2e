// norhaven-pack: writes the resource list of a folder and signs it; builds
// and inspects bundles; makes signing keys and patches between releases. One
// subcommand each, with its own --help; a new subcommand is one more block
// here and a source of its own.
#include "app/cli/CommandLine.h"
#include "tools/pack/BundleBuilder.h"
#include "tools/pack/PatchBuilder.h"
#include "tools/pack/ResourceListWriter.h"
#include "tools/pack/Signing.h"

// Sets up the subcommands, parses once and runs the block of the one that was given. The options
// are bound to the local variables by reference, so these must be declared before the parse and
// outlive it.
int main(int argc, char** argv) {
    CLI::App app("", "norhaven-pack");
    cli::setUp(app, "Resource lists, signatures and bundles for the update server.");
    // Exactly one subcommand is accepted, so the order of the tests after the parse does not
    // matter.
    app.require_subcommand(1);

    pack::ListOptions list;
    CLI::App* listCmd = app.add_subcommand("list", "write DIR/files.txt (and files.txt.sig with --sign)");
    listCmd->add_option("DIR", list.dir, "folder of the resources")->required();
    // Kept as a string, since writeResourceList checks the digits itself and copies them into the
    // header unchanged.
    listCmd->add_option("--version", list.version, "resource version (decimal, below 10^9)")->required();
    listCmd->add_option("--text", list.text, "version text of the list's header line")->required();
    // If it is not given, keyFile stays empty and writeResourceList does not sign.
    listCmd->add_option("--sign", list.keyFile, "private key (norhaven-pack keygen) to sign the list with");

    std::string sourceDir, outDir, rulesFile;
    CLI::App* bundleCmd = app.add_subcommand("bundle", "build one bundle per folder of SRC_DIR into OUT_DIR");
    bundleCmd->add_option("SRC_DIR", sourceDir, "folder of bundle sources")->required();
    bundleCmd->add_option("OUT_DIR", outDir, "folder of the bundles and bundles.manifest")->required();
    bundleCmd->add_option("--rules", rulesFile, "packing rules (JSON: compression, names, dependencies)");

    std::string inspectFile;
    CLI::App* inspectCmd = app.add_subcommand("inspect", "print a bundle's table (and a manifest's dependencies)");
    inspectCmd->add_option("FILE", inspectFile, "bundle file")->required();

    pack::KeygenOptions keygen;
    CLI::App* keygenCmd =
        app.add_subcommand("keygen", "make an Ed25519 key pair: OUT (private, owner-only) and OUT.pub");
    keygenCmd->add_option("OUT", keygen.out, "private key file; the public key goes to OUT.pub")->required();
    keygenCmd->add_flag("--force", keygen.force, "replace an existing key pair");

    std::string signTarget, signKey;
    CLI::App* signCmd = app.add_subcommand("sign", "write FILE.sig (a game list, the version file)");
    signCmd->add_option("FILE", signTarget, "file to sign")->required();
    signCmd->add_option("KEYFILE", signKey, "private key")->required();

    pack::PatchOptions diff;
    CLI::App* diffCmd = app.add_subcommand(
        "diff", "write patches from OLD_DIR's files to NEW_DIR's and files.txt.patches into OUT_DIR");
    diffCmd->add_option("OLD_DIR", diff.oldDir, "the release players hold")->required();
    diffCmd->add_option("NEW_DIR", diff.newDir, "the new release (with its files.txt)")->required();
    diffCmd->add_option("OUT_DIR", diff.outDir, "folder of the patches and the patch list")->required();
    // Held apart from PatchOptions because buildPatches does not sign; the key is used once the
    // list is written.
    std::string diffKey;
    diffCmd->add_option("--sign", diffKey, "private key to sign files.txt.patches with");

    // A value here is the exit code and ends the program before any subcommand runs; an empty
    // result means to go on.
    if (auto exit = cli::parse(app, argc, argv)) return *exit;
    // This result is already an exit code, with 2 for a bad version or text. The bundle functions
    // return a bool, which is turned into 0 or 1.
    if (listCmd->parsed()) return pack::writeResourceList(list);
    if (bundleCmd->parsed()) return pack::buildBundles({sourceDir, outDir, rulesFile}) ? 0 : 1;
    if (inspectCmd->parsed()) return pack::inspectBundle(inspectFile) ? 0 : 1;
    if (keygenCmd->parsed()) return pack::generateKeyPair(keygen);
    if (signCmd->parsed()) return pack::signFile(signTarget, signKey);
    if (diffCmd->parsed()) {
        std::filesystem::path listPath;
        // buildPatches fills listPath, so signing has to come after it. If signing fails, the exit
        // code is 1 but the patches and the unsigned list stay in place.
        if (!pack::buildPatches(diff, listPath)) return 1;
        return diffKey.empty() ? 0 : pack::signFile(listPath.string(), diffKey);
    }
    return cli::kUsageError;
}
