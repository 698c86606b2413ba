#pragma once
#include "cmake/pch_engine.h"

#include <QtWidgets>
