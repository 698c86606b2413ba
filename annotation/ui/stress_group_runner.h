#pragma once
// The object behind IStressGroupLink; the annotation registration offers it.
#include "app/ui/links/stress_group_link.h"

IStressGroupLink& StressGroupRunner();
