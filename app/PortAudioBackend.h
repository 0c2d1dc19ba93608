#pragma once
// PortAudio as the preview's sound output.

#include "app/AudioBackend.h"

#include <memory>

std::unique_ptr<AudioBackend> createPortAudioBackend();
