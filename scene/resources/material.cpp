#include "scene/resources/material.h"

Material::Material() {}

Material::~Material() {}
