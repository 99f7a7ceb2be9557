// Saving and restoring whole bus setups through bus layouts.

#include "servers/audio/audio_server.h"

#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_effect.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"

void AudioServer::set_bus_layout(const Ref<AudioBusLayout> &p_bus_layout) {
	ERR_FAIL_COND(p_bus_layout.is_null() || p_bus_layout->buses.is_empty());

	lock();
	for (int i = 0; i < buses.size(); i++) {
		memdelete(buses[i]);
	}
	buses.resize(p_bus_layout->buses.size());
	bus_by_name.clear();
	AudioDriver::get_singleton()->set_sample_bus_count(buses.size());
	for (int i = 0; i < p_bus_layout->buses.size(); i++) {
		const AudioBusLayout::BusEntry &entry = p_bus_layout->buses[i];
		Bus *bus = memnew(Bus);
		if (i == 0) {
			bus->name = "Master";
		} else {
			bus->name = entry.name;
			bus->send = entry.send;
			AudioDriver::get_singleton()->set_sample_bus_send(i, bus->send);
		}

		bus->solo = entry.solo;
		bus->mute = entry.mute;
		bus->bypass_effects = entry.bypass_fx;
		bus->volume_db = entry.volume_db;
		AudioDriver::get_singleton()->set_sample_bus_solo(i, bus->solo);
		AudioDriver::get_singleton()->set_sample_bus_mute(i, bus->mute);
		AudioDriver::get_singleton()->set_sample_bus_volume_db(i, bus->volume_db);

		for (int j = 0; j < entry.effects.size(); j++) {
			Ref<AudioEffect> fx = entry.effects[j].effect;

			if (fx.is_valid()) {
				Bus::EffectSlot bfx;
				bfx.effect = fx;
				bfx.enabled = entry.effects[j].enabled;
				bus->effects.push_back(bfx);
			}
		}

		bus_by_name[bus->name] = bus;
		buses.write[i] = bus;

		buses[i]->channels.resize(channel_count);
		for (int j = 0; j < channel_count; j++) {
			buses[i]->channels.write[j].buffer.resize(mix_step_frames);
		}
		rebuild_bus_effect_instances(i);
	}
	unlock();
}

Ref<AudioBusLayout> AudioServer::generate_bus_layout() const {
	Ref<AudioBusLayout> state;
	state.instantiate();

	state->buses.resize(buses.size());

	for (int i = 0; i < buses.size(); i++) {
		AudioBusLayout::BusEntry &entry = state->buses.write[i];
		entry.name = buses[i]->name;
		entry.send = buses[i]->send;
		entry.mute = buses[i]->mute;
		entry.solo = buses[i]->solo;
		entry.bypass_fx = buses[i]->bypass_effects;
		entry.volume_db = buses[i]->volume_db;
		for (int j = 0; j < buses[i]->effects.size(); j++) {
			AudioBusLayout::EffectEntry fx;
			fx.effect = buses[i]->effects[j].effect;
			fx.enabled = buses[i]->effects[j].enabled;
			entry.effects.push_back(fx);
		}
	}

	return state;
}

void AudioServer::load_default_bus_layout() {
	const String layout_path = GLOBAL_GET("audio/buses/default_bus_layout");

	if (ResourceLoader::exists(layout_path)) {
		Ref<AudioBusLayout> default_layout = ResourceLoader::load(layout_path);
		if (default_layout.is_valid()) {
			set_bus_layout(default_layout);
		}
	}
}
