// The help window's explanations: the grant banner and the sections "How it works", "Setup"
// and "Common problems", with the buttons and the checkbox that fix the usual setup problems.

#include "app/system_settings.h"
#include "help/help_view.h"
#include "platform/bundle.h"
#include "platform/workspace.h"

namespace tarvello {

using ui::HorizontalAlignment;
using ui::localized;
using ui::VerticalAlignment;
using ui::View;

namespace {

View section(const char* title, std::vector<View> elements) {
    elements.insert(elements.begin(), ui::text(ui::verbatim(title)).font(ui::TextStyle::headline));
    return ui::vstack(HorizontalAlignment::leading, 10, std::move(elements)).fixedVerticalSize();
}

View step(std::int64_t number, const char* text) {
    return ui::hstack(VerticalAlignment::firstTextBaseline, 8,
                      {ui::text(localized("%lld.", {number}))
                           .monospacedDigit()
                           .foregroundColor(ui::Color::secondary),
                       ui::text(localized(text))});
}

View buttonRow(std::vector<View> buttons) {
    return ui::hstack(VerticalAlignment::center, std::nullopt, std::move(buttons));
}

View problem(const char* title, const char* answer, std::vector<View> buttons) {
    return ui::disclosureGroup(
        ui::text(ui::verbatim(title)).fontWeight(ui::FontWeight::medium),
        ui::vstack(HorizontalAlignment::leading, 8,
                   {ui::text(localized(answer)).fixedVerticalSize(), buttonRow(std::move(buttons))})
            .padding({.top = 4})
            .frame({.maxWidth = ui::kInfinity, .alignment = ui::FrameAlignment::leading}));
}

void showInFinder() {
    platform::activateFileViewerSelectingURLs({platform::mainBundleURLPath()});
}

}  // namespace

View grantBanner() {
    return ui::label(localized("Permission granted. Tarvello is now working: open any "
                               "Save dialog in column view to see it."),
                     "hand.thumbsup.fill")
        .padding(12)
        .frame({.maxWidth = ui::kInfinity, .alignment = ui::FrameAlignment::leading})
        .background({ui::Color::green, 0.15, 8, true});
}

View howItWorksSection() {
    return section(
        "How it works",
        {ui::text(localized(
            "In column view, macOS often opens Open and Save dialogs scrolled all the way to the "
            "left, so the folder you are in is hidden off to the right. Tarvello notices every "
            "new Open or Save dialog and scrolls its columns to the right edge. It only touches "
            "file dialogs in column view; your files, Finder windows and settings are left "
            "alone."))});
}

View setupSection(const std::shared_ptr<Model>& model) {
    return section(
        "Setup",
        {step(1,
              "Allow Tarvello in System Settings ▸ Privacy & Security ▸ **Device Control and "
              "Data Access** (on macOS 14 to 26: **Accessibility**)."),
         step(2, "Tarvello restarts by itself once the permission is on."),
         step(3, "Turn on **Launch at Login** in the menu bar menu so it is always ready."),
         buttonRow(
             {ui::button(localized("Open Settings"), openAccessibilitySettings),
              ui::toggle(
                  localized("Launch at Login"), model->launchAtLogin(),
                  [model](bool on) { model->setLaunchAtLogin(on); }, ui::ToggleStyle::checkbox)
                  .padding({.leading = 8})})});
}

View commonProblemsSection(const std::shared_ptr<Model>& model) {
    return section(
        "Common problems",
        {problem("The menu bar icon is dimmed",
                 "A dimmed icon means that Tarvello is switched off or does not have the "
                 "accessibility permission. The status at the top of this window tells you which.",
                 {}),
         problem("Tarvello is switched on in Settings, but nothing happens",
                 "This can happen after an update: macOS keeps the permission for the old copy of "
                 "the app. In Device Control and Data Access, select Tarvello and remove it with "
                 "**−**. Then click **+** and choose Tarvello from Applications (or drag it into "
                 "the list), and switch it on.",
                 {ui::button(localized("Open Settings"), openAccessibilitySettings),
                  ui::button(localized("Show Tarvello in Finder"), showInFinder)}),
         problem("It doesn't work in apps that were already open",
                 "Restart Tarvello once. It does this by itself when the permission is first "
                 "granted.",
                 {ui::button(localized("Restart Tarvello"), [model] { model->relaunch(false); })}),
         problem("A dialog still opens scrolled to the left",
                 "Tarvello only acts on dialogs in column view. If the dialog shows a list or "
                 "icons, switch it to columns with the view buttons at the top of the dialog. If "
                 "one particular app still doesn't work, tell us which app and version.",
                 {})});
}

}  // namespace tarvello
