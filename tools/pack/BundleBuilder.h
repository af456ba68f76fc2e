// norhaven-pack bundle: builds bundles from a folder of source files. Every
// folder with files is one bundle keyed by its lower-case relative path +
// ".unity3d" (rules may map folders to other bundle names). Sources by kind:
//   *.png *.jpg *.jpeg   texture + sprite(s); a "<stem>.json" beside the image
//                        describes it (sprites of a sheet, pivot, border,
//                        pixels per unit, readable, filter, wrap)
//   *.spriteatlas.json   atlas: packs the listed images into one page; the
//                        images' own bundles keep late-bound sprites by tag
//   *.mat.json           material (shader, queue, keywords, properties;
//                        textures by source path, which adds a dependency)
//   *.shader.json        shader entry (name, property defaults)
//   *.json               object template (one scene object in scene-data form)
//   *.wav *.ogg          audio clip (the encoded bytes)
//   *.txt *.bytes ...    text asset
// Then writes the manifest bundle (all keys and their dependencies). Output
// is the same for the same input. Does not read or write resource lists.
#pragma once

#include <filesystem>
#include <string>

namespace pack {

struct BundleOptions {
    std::filesystem::path sourceDir;
    std::filesystem::path outDir;
    std::filesystem::path rulesFile;  // optional
};

// Builds and writes every bundle; prints one line per bundle to stdout.
// False with a message on stderr on the first error.
bool buildBundles(const BundleOptions& options);
// Prints a bundle's table (and a manifest's graph); false if not a bundle.
bool inspectBundle(const std::filesystem::path& file);

}  // namespace pack
