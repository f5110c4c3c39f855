#include "ODEHelpers/PhysicsWorld.h"

#include <time.h>

#include <exception>
#include <vector>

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

/// A geometry with its bounding box (min x, max x, min y, max y, min z, max z).
struct Bounded {
    dGeomID geom;
    dReal box[6];
};

/// Whether two boxes overlap by the test the space makes before calling nearCallback: only
/// boxes apart along some axis are skipped there, so boxes that touch count as overlapping.
bool overlap(const dReal* a, const dReal* b) {
    return !(a[0] > b[1] || a[1] < b[0] || a[2] > b[3] || a[3] < b[2] || a[4] > b[5] || a[5] < b[4]);
}

/// The geometries carried by awake bodies, those at rest or static, and those taken out of
/// the coming collision pass; kept between steps so that a step allocates nothing.
std::vector<Bounded> s_Moving;
std::vector<Bounded> s_Still;
std::vector<dGeomID> s_SatOut;
bool s_SitOutEnabled = true;

/// Splits the space's geometries into moving and still ones. Returns false when nothing
/// moves: then every pair would be skipped by nearCallback, and the pass is left out.
bool sortGeoms() {
    s_Moving.clear();
    s_Still.clear();
    const int count = dSpaceGetNumGeoms(s_Space);
    for (int i = 0; i < count; ++i) {
        Bounded g;
        g.geom = dSpaceGetGeom(s_Space, i);
        (awake(dGeomGetBody(g.geom)) ? s_Moving : s_Still).push_back(g);
    }
    if (s_Moving.empty())
        return false;
    // A settled scene is stepped often; the boxes are only fetched when something moves.
    for (std::vector<Bounded>* geoms : {&s_Moving, &s_Still})
        for (Bounded& g : *geoms)
            dGeomGetAABB(g.geom, g.box);
    return true;
}

/// Takes every still geometry whose box overlaps no moving one out of the collision pass.
/// Every pair it could form is either of two still geometries, which nearCallback skips, or
/// of boxes apart, which the space skips; and the space meets the pairs of the remaining
/// geometries in the same order as before, so the contacts and the step are the same to the
/// bit. A settled tower no longer costs its hashing and its pairs at every step while a
/// figure moves elsewhere. This holds because nothing wakes a body during the pass.
void sitOutStillGeoms() {
    s_SatOut.clear();
    if (!s_SitOutEnabled)
        return;
    for (const Bounded& still : s_Still) {
        bool near = false;
        for (const Bounded& moving : s_Moving)
            if (overlap(still.box, moving.box)) {
                near = true;
                break;
            }
        if (!near && dGeomIsEnabled(still.geom)) {
            dGeomDisable(still.geom);
            s_SatOut.push_back(still.geom);
        }
    }
}

void bringBackSatOut() {
    for (dGeomID geom : s_SatOut)
        dGeomEnable(geom);
    s_SatOut.clear();
}

} // namespace

void physicsStep(float dt) {
    const double start = s_Profile ? threadMs() : 0;
    if (sortGeoms()) {
        sitOutStillGeoms();
        dSpaceCollide(s_Space, nullptr, nearCallback);
        bringBackSatOut();
    }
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

void sitOutFarStillGeoms(bool enabled) {
    s_SitOutEnabled = enabled;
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
