/*
 * Turns a links JSON file into a LinkSettings, refusing it when a field breaks a rule. loadLinks
 * limits the document to its two known fields, then sends the policy address and each video
 * address through checkedUrl, so both kinds obey the same checks.
 */
#include "content/LinksLoader.h"

#include "content/JsonFields.h"
#include "platform/Device.h"

namespace game {

namespace {

std::string checkedUrl(const content::FieldReader& r, const std::string& field, const content::Json& value) {
    // The type is tested before the conversion, so a number or null is reported under its field's
    // name.
    if (!value.is_string()) r.fail(field, "must be a text, not " + content::shown(value));
    const std::string url = value.get<std::string>();
    engine::OpenUrlResult check = engine::checkUrl(url);
    if (!check.opened()) r.fail(field, "holds an address the game may not open: " + check.message);
    return url;
}

}  // namespace

LinkSettings loadLinks(const std::filesystem::path& file) {
    const content::Json doc = content::readJsonFile(file);
    const std::string name = file.filename().string();
    content::FieldReader r(name, "links", doc);
    r.onlyFields({"privacyPolicy", "solutionVideos"});
    LinkSettings out;
    out.privacyPolicy = checkedUrl(r, "privacyPolicy", r.require("privacyPolicy"));
    const content::Json& videos = r.array("solutionVideos");
    if (videos.size() != LinkSettings::kSolutionVideos)
        r.fail("solutionVideos", "must list exactly " + std::to_string(LinkSettings::kSolutionVideos) +
                                     " addresses (one per campaign battle 1 to 20), not " + std::to_string(videos.size()));
    // Order is kept, as it ties entry 0 to battle 1.
    for (size_t i = 0; i < videos.size(); ++i)
        out.solutionVideos.push_back(checkedUrl(r, "solutionVideos[" + std::to_string(i) + "]", videos[i]));
    return out;
}

}  // namespace game
