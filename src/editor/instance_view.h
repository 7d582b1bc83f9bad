// What the editor window sees of the plug-in instance it shows: the two
// setters and a snapshot of the parameter values. The window knows nothing
// else of the instance, so the editor library builds without the sound
// engine; the instance implements this view.
#pragma once

#include "engine/parameter_list.h"

class InstanceView {
public:
    // Sets a parameter (index from PluginParameter) without telling the host.
    virtual void setParameter(std::int32_t index, float value) = 0;
    // Sets a parameter, then tells the host so that it can record automation.
    virtual void setParameterAutomated(std::int32_t index, float value) = 0;
    // The current parameter values, as the window displays them; any thread.
    virtual ParameterValues displayedValues() const = 0;

protected:
    ~InstanceView() = default;
};
