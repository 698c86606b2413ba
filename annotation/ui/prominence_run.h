#pragma once
// The object behind IProminenceLink; the annotation registration offers it.
#include "app/ui/links/prominence_link.h"

IProminenceLink& ProminenceRunner();
