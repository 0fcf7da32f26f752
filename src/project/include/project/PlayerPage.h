#pragma once

// The design as a web page: the browser player's one-file page (built with the program) with the
// design inside it, so that the page opens it from the disk, with no server and no network. The
// design goes in its link form (DesignLink.h), which holds the polygon and the panel's settings
// too, or, for a design that has none, as its .sv2 image in base64.

#include "DesignJson.h"
#include "base/Failure.h"
#include "scene/Scene.h"

#include <string>
#include <string_view>

// The place in the player's page that holds the design.
inline constexpr std::string_view kPlayerPageDesignMark = "<!--BRUSVIT-DESIGN-->";

// `page` with the scene's design and `settings` in it under `name` (the file name the page
// shows); empty when the page has no place for a design.
std::string PlayerPageWithDesign(std::string_view page, const Scene& scene,
                                 const PanelSettings& settings, const std::string& name);

// Writes that page to `path` through the atomic writer. Without a page (a build without the
// browser player) nothing is written and the reason says so; every reason names the file.
Outcome SavePlayerPage(const std::string& path, std::string_view page, const Scene& scene,
                       const PanelSettings& settings, const std::string& name);
