#pragma once

// The process-wide store of the project's configuration. For now it holds the
// project folder that "res://" stands for.

#include "core/object/object.h"

class ProjectSettings : public Object {
	OVCLASS(ProjectSettings, Object);

	static ProjectSettings *singleton;

protected:
	// The project folder as a file-system path, without a trailing "/";
	// empty until start-up finds the project.
	String resource_path;

public:
	static ProjectSettings *get_singleton() { return singleton; }

	String get_resource_path() const { return resource_path; }

	ProjectSettings();
	~ProjectSettings() override;
};
