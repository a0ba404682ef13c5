#pragma once

// The content of the help window and its blocks: status header, grant banner, the three
// sections and the footer.

#include <memory>
#include <string>
#include <string_view>

#include "app/model.h"
#include "platform/ui.h"

namespace tarvello {

class HelpView {
  public:
    explicit HelpView(std::shared_ptr<Model> model) : model_(std::move(model)) {}

    // A vertical scroll view of the blocks, top to bottom, 22 points apart.
    ui::View body() const;

  private:
    std::shared_ptr<Model> model_;
};

// Block 1: icon, name, the status with its colour and symbol, and the button that fixes it.
ui::View statusHeader(const std::shared_ptr<Model>& model);
// Block 2, shown only while justGranted and working.
bool showsGrantBanner(const Model& model);
ui::View grantBanner();
// Blocks 3 to 5.
ui::View howItWorksSection();
ui::View setupSection(const std::shared_ptr<Model>& model);
ui::View commonProblemsSection(const std::shared_ptr<Model>& model);
// Block 7: contact, website and version.
ui::View helpFooter();

// The short version and the build number from the main bundle, as "2.1 (57)", "?" for either
// when it is missing or not a text.
std::string versionText();
// The support mail link, with the version in its subject.
std::string supportMailURL();
// Keeps what a URL query allows except & = +; a space becomes %20, every other byte %XX.
std::string percentEncodeQueryValue(std::string_view text);

}  // namespace tarvello
