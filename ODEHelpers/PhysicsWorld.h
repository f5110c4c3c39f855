#pragma once

#include "Math/Vector.h"

#include <ode/ode.h>

namespace Quarn {
namespace ODEHelpers {

/// One placed physics object: its geometry and the body carrying it. Either may be 0.
struct PhysicsObject {
    dGeomID geom = nullptr;
    dBodyID body = nullptr;
};

/// Signature of the hook that receives every colliding pair that involves at least one body.
/// body1/body2 are in the order of the pair's geometries (0 for the static side); contacts
/// points to the first of count records, valid only during the call.
using ContactHook = void (*)(dBodyID body1, dBodyID body2, dContact* contacts, int count);

/// The hook called from the collision pass; does nothing until the game installs its own.
/// Runs on the stepping thread, inside physicsStep.
extern ContactHook contactHook;

/// Contact records per colliding pair; more touching points than this are dropped.
constexpr int s_MaxContactsPerPair = 32;

/// Creates the one world, its hash space and the contact joint group, and sets the fixed
/// world parameters. gravity is in world units per step time squared (+Z is up).
void physicsInit(const Math::Tuple3f& gravity);

/// The world created by physicsInit.
dWorldID physicsWorld();
/// The top-level space every geometry of the program lives in.
dSpaceID physicsSpace();
/// The group holding the contact joints of the current step (empty between steps).
dJointGroupID physicsContactGroup();

/// One simulation step of length dt: collision pass, quick-step, then the contact joints go.
/// An exception thrown by contactHook is rethrown once the collision pass is over, with the
/// world left as it was before the step (no contact joints, not advanced).
void physicsStep(float dt);

/// Whether physicsStep takes the geometries at rest whose boxes overlap no moving one out of
/// its collision pass (on by default). The results are the same either way, to the bit; off,
/// the pass only costs more. For measuring and testing that claim.
void sitOutFarStillGeoms(bool enabled);

/// The processor time of the two halves of physicsStep, summed over the steps taken while it
/// is installed with profileSteps: what a profile of one iteration splits it into.
struct StepProfile {
    double collisionMs = 0; ///< the collision pass: broad phase, narrow phase, contact joints
    double solverMs = 0;    ///< the quick-step solver and the removal of the contact joints
    long steps = 0;
};

/// Adds the thread processor time of every following physicsStep to *profile, until called
/// with nullptr. Costs three reads of the thread's clock per step while installed.
void profileSteps(StepProfile* profile);

/// Destroys the contact group, space and world and closes the library. Every thread that
/// stepped the world must have ended before this is called.
void physicsTerminate();

/// Destroys the object's body, then its geometry, and clears both handles.
void physicsDestroy(PhysicsObject& object);

/// The collision callback for dSpaceCollide: makes contact joints for a touching pair and
/// hands the pair to contactHook. data is ignored.
void nearCallback(void* data, dGeomID o1, dGeomID o2);

} // namespace ODEHelpers
} // namespace Quarn
