#include "help/help_view.h"

namespace tarvello {

using ui::View;

bool showsGrantBanner(const Model& model) {
    return model.justGranted() && model.currentStatus() == AppStatus::working;
}

View HelpView::body() const {
    std::vector<View> blocks;
    blocks.push_back(statusHeader(model_));
    if (showsGrantBanner(*model_)) blocks.push_back(grantBanner());
    blocks.push_back(howItWorksSection());
    blocks.push_back(setupSection(model_));
    blocks.push_back(commonProblemsSection(model_));
    blocks.push_back(ui::divider());
    blocks.push_back(helpFooter());
    return ui::scrollView(
               ui::vstack(ui::HorizontalAlignment::leading, 22, std::move(blocks)).padding(24))
        .frame({.minWidth = 440, .minHeight = 400});
}

}  // namespace tarvello
