#pragma once

// A mass-and-spring model of a foreign JSON form ("spring-model JSON"), as read, and its mapping
// onto a design of this program.
//
// The model: masses at positions in metres (y up) in a world `width` by `height`; springs between
// two masses with a rest length; a spring with an amplitude A other than 0 is a muscle whose rest
// length is restlength * (1 - sin(phase + wavePhase) * A * waveAmplitude), the wave phase
// advancing by waveSpeed radians a frame. g, f and k are its gravity, friction and stiffness.

#include "DesignJson.h"

#include <optional>
#include <vector>

struct SpringMass {
    double x = 0;
    double y = 0;
};

struct ModelSpring {
    long long m1 = 0;
    long long m2 = 0;
    std::optional<double> restLength;
    double amplitude = 0; // -1 .. 1
    double phase = 0;
};

struct SpringModel {
    std::optional<double> g, f, k;
    std::optional<double> width, height;
    double waveAmplitude = 1;
    double wavePhase = 0;
    double waveSpeed = 0;
    std::vector<SpringMass> masses;
    std::vector<ModelSpring> springs;
};

// The design that approximates the model, with the panel's settings its gravity gives; the
// failure reason (a bare clause) when a mass index names no mass or a position, mapped, lies
// beyond the project file's limits.
JsonLoadResult ImportSpringModel(const SpringModel& model);

// The gravity the panel gets for the model's g: the panel's default scaled by g / 9.81, so
// that a model under the Earth's pull plays under the panel's usual one, kept on the gravity
// bar (-0.002 .. 0.002).
float GravityForModel(double g);
