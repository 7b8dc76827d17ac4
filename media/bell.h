#pragma once

#include <functional>
#include <memory>

#include "wavfile.h"

// A bell's audio output as its channel holds it: made for one decoded sound,
// it plays that sound from its beginning at every play() and returns at once.
//
// The output talks to the sound server through libpulse, which the window's
// first frame does not need, so it lives in the plug-in "tavrin-bells" (see
// platform/plugins.h), whose one entry makes it. The program and the plug-in
// are built together, with the same compiler and standard library.
class Bell
{
public:
    virtual ~Bell() = default;
    virtual void play() = 0;
    // False while no sound server can be had, and rings go unheard; the
    // output keeps trying to reach one and is audible again once it has.
    virtual bool isAudible() const = 0;
};

namespace bells {

constexpr char Plugin[] = "tavrin-bells";
constexpr char OpenEntry[] = "tavrin_bells_open";

// The entry: an output for `sound`, owned by the caller, made and used on the
// GUI thread. `audibilityChanged` is called there whenever isAudible() may
// have changed.
using Open = Bell *(*)(const std::shared_ptr<const wav::Sound> &sound,
                       const std::function<void()> &audibilityChanged);

} // namespace bells
