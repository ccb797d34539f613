#pragma once
// Navmeshes kept between runs. A battlefield's mesh takes up to two seconds to build and is the
// same every time for the same field, so the first run writes it to a folder (a file a field and build)
// and later runs, and every worker process, read it back in milliseconds.
//
// A file is used only when it holds exactly the build input of the field asked for (the field's
// numbers, every build parameter and Detour's data version: navMeshBuildInput) and its tile's
// checksum matches; a damaged file is rebuilt with a one-line warning and written again. Files are
// written as the preferences are: regular files only, a temporary file synced and renamed over
// the old one, so a killed run leaves the old file or the new one. Writers in several processes
// take turns through a lock on the folder.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include "platform/nav/NavMeshBuilder.h"

namespace engine::nav {

class NavMeshFolder {
public:
    /// Files larger than this are damaged (the shipped battlefields' files take 2 to 13 KB).
    static constexpr uintmax_t kMaxFileBytes = uintmax_t{64} << 20;
    /// How many builds of one battlefield are kept (the newest); older files are removed.
    static constexpr size_t kKeptBuilds = 4;

    /// Meshes kept in `folder`, created when first needed. Problems are told on `warnings`, one
    /// line each, which must outlive this object.
    explicit NavMeshFolder(std::filesystem::path folder, std::ostream& warnings = std::cerr);

    /// The mesh of `field`, read from its file when that holds exactly this field's build, else
    /// built and its file written. A damaged file or something that is not a regular file at its
    /// name is warned about and never used; the files of other builds of the field (the content or
    /// the build changed) have other names and are never read: the newest kKeptBuilds stay, older
    /// ones are removed without a word. A folder that cannot be written is warned about once and
    /// the meshes are built each time. Null with the reason in `error` only when the field cannot be built. `read`, if
    /// given, tells whether the mesh came from the file.
    NavMeshPtr loadOrBuild(const FieldDesc& field, std::string* error, bool* read = nullptr);

    /// Where `field` (one validateField accepts) is kept: <name>-<hash of the build
    /// input>.navmesh, the name reduced to letters, digits and '-' ("field" when empty).
    std::filesystem::path fileFor(const FieldDesc& field) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    NavMeshPtr load(const std::filesystem::path& file, const std::string& input);
    void store(const std::filesystem::path& file, const std::string& input, const std::string& tile);
    void pruneVersions(const std::filesystem::path& kept);
    void warn(const std::string& line);

    std::filesystem::path folder_;
    std::ostream* warnings_;
    std::mutex warningLock_;
    std::atomic<bool> toldUnwritable_{false};
};

/// From now on, in this whole process, sharedNavMesh keeps the meshes it builds in `folder` (see
/// NavMeshFolder); an empty path keeps them in memory only, as before the first call.
/// `warnings` must outlive every later build.
void keepNavMeshesIn(const std::filesystem::path& folder, std::ostream& warnings = std::cerr);

/// The mesh of `field` from the folder set by keepNavMeshesIn, or built when none is set.
NavMeshPtr keptOrBuiltNavMesh(const FieldDesc& field, std::string* error);

}  // namespace engine::nav
