#pragma once

// A saved bus setup: per bus its name, flags, volume, send and effect chain,
// exposed as "bus/N/..." properties, which are the stored file format.

#include "core/io/resource.h"
#include "core/templates/vector.h"

class AudioEffect;

class AudioBusLayout : public Resource {
	OVCLASS(AudioBusLayout, Resource);

	friend class AudioServer;

	struct EffectEntry {
		Ref<AudioEffect> effect;
		bool enabled = false;
		EffectEntry();
		~EffectEntry();
	};

	struct BusEntry {
		StringName name;
		bool solo = false;
		bool mute = false;
		bool bypass_fx = false;
		Vector<EffectEntry> effects;
		float volume_db = 0.0f;
		StringName send;
	};

	Vector<BusEntry> buses;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	// Keys name at most 255 buses, as the server holds; a larger index is
	// refused before the list grows.
	static constexpr int MAX_BUSES = 255;
	// A bound on the effect index of a key, for the same reason.
	static constexpr int MAX_EFFECTS_PER_BUS = 1024;

	AudioBusLayout();
	~AudioBusLayout() override;
};
