#include "ODEHelpers/PhysicsWorld.h"

#include <time.h>

#include <exception>

namespace Quarn {
namespace ODEHelpers {

namespace {

void ignoreContacts(dBodyID, dBodyID, dContact*, int) {}

/// Whether a body takes part in the step (a static geometry has none).
bool awake(dBodyID body) {
    return body != nullptr && dBodyIsEnabled(body) != 0;
}

dWorldID s_World = nullptr;
dSpaceID s_Space = nullptr;
dJointGroupID s_ContactGroup = nullptr;
// An error raised by the hook waits here until the collision pass is over: unwinding through
// the library's collision code would leave the space locked for good.
std::exception_ptr s_HookError;
StepProfile* s_Profile = nullptr;

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

void fillSurfaces(dContact* contacts, int count) {
    for (int i = 0; i < count; ++i) {
        dContact& c = contacts[i];
        c.surface.mode = dContactBounce | dContactSoftCFM;
        c.surface.mu = dReal(0.1f);
        c.surface.mu2 = 0;
        c.surface.bounce = dReal(0.2f);
        c.surface.bounce_vel = dReal(0.01f);
        c.surface.soft_cfm = dReal(0.01f);
    }
}

} // namespace

ContactHook contactHook = ignoreContacts;

void physicsInit(const Math::Tuple3f& gravity) {
    dInitODE();
    s_World = dWorldCreate();
    s_Space = dHashSpaceCreate(nullptr);
    s_ContactGroup = dJointGroupCreate(0);
    dWorldSetGravity(s_World, gravity[0], gravity[1], gravity[2]);
    dWorldSetCFM(s_World, dReal(0.00001f));
    dWorldSetAutoDisableFlag(s_World, 1);
    dWorldSetContactMaxCorrectingVel(s_World, dReal(0.01f));
    dWorldSetContactSurfaceLayer(s_World, dReal(0.001f));
}

dWorldID physicsWorld() {
    return s_World;
}
dSpaceID physicsSpace() {
    return s_Space;
}
dJointGroupID physicsContactGroup() {
    return s_ContactGroup;
}

void nearCallback(void*, dGeomID o1, dGeomID o2) {
    dBodyID b1 = dGeomGetBody(o1);
    dBodyID b2 = dGeomGetBody(o2);
    // Resting bodies touching only resting bodies or the static scene need no contacts: the
    // step leaves them where they are. A moving body that reaches one still makes its
    // contacts, and those wake it.
    if (!awake(b1) && !awake(b2))
        return;
    // Jointed neighbours (ragdoll boxes, connector bodies) are allowed to overlap.
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))
        return;

    dContact contacts[s_MaxContactsPerPair];
    int n = dCollide(o1, o2, s_MaxContactsPerPair, &contacts[0].geom, sizeof(dContact));
    if (n == 0)
        return;
    // Most candidate pairs do not touch: only the contacts made get their surface.
    fillSurfaces(contacts, n);
    for (int i = 0; i < n; ++i) {
        dJointID j = dJointCreateContact(s_World, s_ContactGroup, &contacts[i]);
        dJointAttach(j, b1, b2);
    }
    if ((b1 || b2) && !s_HookError) {
        try {
            contactHook(b1, b2, contacts, n);
        } catch (...) {
            s_HookError = std::current_exception();
        }
    }
}

namespace {

/// Whether any geometry of the one space is carried by an awake body; with none, every pair
/// would be skipped, so the collision pass (the dearest part of a settled scene's step) is
/// left out.
bool anythingAwake() {
    const int count = dSpaceGetNumGeoms(s_Space);
    for (int i = 0; i < count; ++i)
        if (awake(dGeomGetBody(dSpaceGetGeom(s_Space, i))))
            return true;
    return false;
}

} // namespace

void physicsStep(float dt) {
    const double start = s_Profile ? threadMs() : 0;
    if (anythingAwake())
        dSpaceCollide(s_Space, nullptr, nearCallback);
    if (s_HookError) {
        dJointGroupEmpty(s_ContactGroup);
        std::exception_ptr error = s_HookError;
        s_HookError = nullptr;
        std::rethrow_exception(error);
    }
    const double collided = s_Profile ? threadMs() : 0;
    dWorldQuickStep(s_World, dt);
    dJointGroupEmpty(s_ContactGroup);
    if (s_Profile) {
        const double solved = threadMs();
        s_Profile->collisionMs += collided - start;
        s_Profile->solverMs += solved - collided;
        ++s_Profile->steps;
    }
}

void profileSteps(StepProfile* profile) {
    s_Profile = profile;
}

void physicsTerminate() {
    dJointGroupDestroy(s_ContactGroup);
    dSpaceDestroy(s_Space);
    dWorldDestroy(s_World);
    dCloseODE();
    s_ContactGroup = nullptr;
    s_Space = nullptr;
    s_World = nullptr;
}

void physicsDestroy(PhysicsObject& object) {
    if (object.body)
        dBodyDestroy(object.body);
    if (object.geom)
        dGeomDestroy(object.geom);
    object.body = nullptr;
    object.geom = nullptr;
}

} // namespace ODEHelpers
} // namespace Quarn
