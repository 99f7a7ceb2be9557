#include "scene/main/window.h"

#include "core/object/class_db_binding.h"

Window::Window() {}

Window::~Window() {}
