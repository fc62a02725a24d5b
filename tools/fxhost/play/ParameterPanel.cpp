/*
 * Draws the fixed left-hand panel each frame in Dear ImGui immediate mode: module facts, any
 * problem, one table row per visible parameter, the transport buttons and the module log. Widget
 * edits go straight to PlayHost::Set, while button clicks come back as PanelRequests for the
 * caller to act on. The widgets map is rebuilt on every Draw with each labelled widget's screen
 * rectangle, so FindWidget answers only for what the last Draw showed.
 */
#include "tools/fxhost/play/ParameterPanel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "interface/FunctionCodes.h"
#include "tools/fxhost/module/HostLog.h"
#include "tools/fxhost/play/PlayHost.h"

namespace fxhost {
namespace {

const ImVec4 kProblemColour(1.0f, 0.45f, 0.4f, 1.0f);
const ImVec4 kQuietColour(0.65f, 0.65f, 0.65f, 1.0f);

// A parameter the module hides (visibility 0) gets no widget.
bool Visible(const ParameterDescription& parameter) { return parameter.visibility != 0; }

// Shows the element whose value equals the current one exactly. Otherwise it shows the number
// itself via %g, so 2.5 appears as "2.5" when no element has that value.
std::string ElementName(const ParameterDescription& parameter, float value) {
  for (const OptionElement& element : parameter.elements) {
    if (element.value == value) return element.name;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

void ParameterPanel::Remember(const std::string& label) {
  // GetItemRect reads the item submitted last, so Remember must come right after the widget it
  // names. A later widget with the same label replaces the earlier entry.
  const ImVec2 minimum = ImGui::GetItemRectMin();
  const ImVec2 maximum = ImGui::GetItemRectMax();
  widgets[label] = WidgetRect{minimum.x, minimum.y, maximum.x, maximum.y};
}

bool ParameterPanel::FindWidget(const std::string& label, WidgetRect* rect) const {
  const auto found = widgets.find(label);
  if (found == widgets.end()) return false;
  *rect = found->second;
  return true;
}

void ParameterPanel::DrawParameters(PlayHost& host) {
  const ModuleDescription& description = host.Description();
  // ImGui requires EndTable only after BeginTable answered true, hence the early return when the
  // table is not shown.
  if (!ImGui::BeginTable("parameters", 3, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) return;
  ImGui::TableSetupColumn("Parameter", ImGuiTableColumnFlags_WidthStretch, 0.9f);
  ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthStretch, 1.3f);
  ImGui::TableSetupColumn("Module says", ImGuiTableColumnFlags_WidthStretch, 0.8f);
  ImGui::TableHeadersRow();
  for (size_t position = 0; position < description.parameters.size(); ++position) {
    const ParameterDescription& parameter = description.parameters[position];
    if (!Visible(parameter)) continue;
    // Every row's widget uses the hidden label "##value". Pushing the row position as an ID keeps
    // their ImGui IDs distinct.
    ImGui::PushID(static_cast<int>(position));
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(parameter.name.c_str());
    ImGui::TableNextColumn();
    // -FLT_MIN stretches the widget to the column's right edge.
    ImGui::SetNextItemWidth(-FLT_MIN);

    if (parameter.IsTextValued()) {
      // The host's text is reread every frame and edited in a local copy. Only an actual edit
      // sends a setting.
      std::string text = host.Text(position);
      const bool edited = ImGui::InputText("##value", &text);
      Remember(parameter.name);
      if (edited) {
        ParameterSetting setting;
        setting.index = parameter.index;
        setting.textValued = true;
        setting.text = text;
        setting.label = parameter.name + "=" + text;
        host.Set(setting);
      }
    } else if (parameter.IsOption() && !parameter.elements.empty()) {
      const float current = host.Value(position);
      // Remember comes right after BeginCombo, before any popup entries, so the rectangle recorded
      // is that of the combo box itself.
      const bool open = ImGui::BeginCombo("##value", ElementName(parameter, current).c_str());
      Remember(parameter.name);
      if (open) {
        for (const OptionElement& element : parameter.elements) {
          if (ImGui::Selectable(element.name.c_str(), element.value == current)) {
            host.Set(MakeNumericSetting(parameter, element.value, parameter.name + "=" + element.name));
          }
          // Entries are remembered as name/element, such as "Colormap/Turbo", and only while the
          // popup is open.
          Remember(parameter.name + "/" + element.name);
        }
        ImGui::EndCombo();
      }
    } else if (parameter.type == qvx::kTypeBoolean) {
      // Any value above 0.5 shows ticked, so 0.7 appears on. A click always sends exactly 1 or 0.
      bool on = host.Value(position) > 0.5f;
      const bool clicked = ImGui::Checkbox("##value", &on);
      Remember(parameter.name);
      if (clicked) host.Set(MakeNumericSetting(parameter, on ? 1.0f : 0.0f, parameter.name + (on ? "=on" : "=off")));
    } else {
      // Every other numeric type: a slider over the declared range, or a drag
      // field where the module declares none.
      float value = host.Value(position);
      // A slider needs a finite, non-empty range. Minimum 0 with maximum 0, or an infinite span,
      // gives a drag field moving 0.01 per pixel dragged instead.
      const bool ranged = parameter.maximum > parameter.minimum && std::isfinite(parameter.maximum - parameter.minimum);
      const bool changed = ranged ? ImGui::SliderFloat("##value", &value, parameter.minimum, parameter.maximum, "%.3f")
                                  : ImGui::DragFloat("##value", &value, 0.01f);
      Remember(parameter.name);
      // Here the label is the bare name, since the value changes continuously while dragging.
      if (changed) host.Set(MakeNumericSetting(parameter, value, parameter.name));
    }

    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(host.DisplayText(position).c_str());
    ImGui::PopID();
  }
  ImGui::EndTable();
}

PanelRequests ParameterPanel::Draw(PlayHost& host, const PanelFacts& facts, float width) {
  widgets.clear();
  PanelRequests requests;
  const ImGuiIO& io = ImGui::GetIO();
  // The position and size are set every frame to fill the display height at the given width.
  // NoMove and NoResize keep the user from changing them.
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(width, io.DisplaySize.y));
  const ModuleDescription& description = host.Description();
  // Text after "###" is the window's ImGui ID, so the title can change with the module while ImGui
  // keeps treating it as the same window.
  const std::string title = (host.Loaded() ? description.name + " " + std::to_string(description.pluginMajorVersion) +
                                                 "." + std::to_string(description.pluginMinorVersion)
                                           : std::string("no module")) +
                            "###panel";
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);

  ImGui::TextColored(kQuietColour, "%s", host.ModulePath().c_str());
  ImGui::TextWrapped("Input: %s", facts.input.c_str());
  ImGui::TextWrapped("OpenGL: %s", facts.renderer.c_str());
  ImGui::Text("%.1f frames/s, %s, frame %llu", facts.framesPerSecond, facts.paused ? "paused" : "playing",
              static_cast<unsigned long long>(host.FramesRendered()));

  if (!host.Problem().empty()) {
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, kProblemColour);
    ImGui::TextWrapped("%s", host.Problem().c_str());
    ImGui::PopStyleColor();
    // "Try again" is offered only while a module is loaded.
    if (host.Loaded()) {
      requests.tryAgain = ImGui::Button("Try again");
      Remember("Try again");
    }
  }

  if (host.Loaded()) {
    ImGui::Separator();
    DrawParameters(host);
  }

  ImGui::Separator();
  // "###pause" keeps one ID while the label switches between Play and Pause. Either way the button
  // is remembered as "Pause".
  requests.togglePause = ImGui::Button(facts.paused ? "Play###pause" : "Pause###pause");
  Remember("Pause");
  ImGui::SameLine();
  requests.reset = ImGui::Button("Reset");
  Remember("Reset");
  ImGui::SameLine();
  requests.save = ImGui::Button("Save frame");
  Remember("Save frame");
  ImGui::TextColored(kQuietColour, "space pause  R reset  S save  F full screen  Tab panel  Esc quit");
  if (!facts.lastSaved.empty()) ImGui::TextWrapped("%s", facts.lastSaved.c_str());

  ImGui::Separator();
  ImGui::TextUnformatted("Module log");
  // A size of 0,0 fills the rest of the window. The whole log is redrawn every frame from
  // HostLog::Received.
  ImGui::BeginChild("log", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_HorizontalScrollbar);
  for (const std::string& text : HostLog::Received()) ImGui::TextUnformatted(text.c_str());
  ImGui::EndChild();
  // ImGui requires End after every Begin, whatever Begin answered, so End is never skipped.
  ImGui::End();
  return requests;
}

}  // namespace fxhost
