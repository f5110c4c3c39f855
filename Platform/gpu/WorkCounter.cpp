/*
 * Wraps three GL pipeline-statistics queries, one per counted quantity. They are made together on
 * first use and run together between begin and end. end waits for each result, so it stalls until
 * the counted commands are done, and begin does nothing when the driver lacks the statistics.
 */
#include "Platform/gpu/WorkCounter.h"

#include <epoxy/gl.h>

namespace Quarn {
namespace Platform {

namespace {

/// What the work-count queries count, in the order of WorkCounts.
const GLenum s_CountedWork[3] = {GL_VERTEX_SHADER_INVOCATIONS_ARB, GL_CLIPPING_INPUT_PRIMITIVES_ARB,
                                 GL_FRAGMENT_SHADER_INVOCATIONS_ARB};

bool driverCountsWork() {
    return epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
}

} // namespace

WorkCounter::~WorkCounter() {
    if (m_Queries[0] != 0)
        glDeleteQueries(3, m_Queries);
}

void WorkCounter::begin() {
    // A query target cannot be begun twice, so a running count is ended first and its result
    // dropped.
    if (m_Counting)
        end();
    if (!driverCountsWork())
        return;
    if (m_Queries[0] == 0)
        glGenQueries(3, m_Queries);
    for (int c = 0; c < 3; ++c)
        glBeginQuery(s_CountedWork[c], m_Queries[c]);
    m_Counting = true;
}

Device::WorkCounts WorkCounter::end() {
    Device::WorkCounts counts;
    if (!m_Counting)
        return counts;
    m_Counting = false;
    long long* fields[3] = {&counts.vertices, &counts.triangles, &counts.fragments};
    for (int c = 0; c < 3; ++c) {
        glEndQuery(s_CountedWork[c]);
        GLuint64 value = 0;
        glGetQueryObjectui64v(m_Queries[c], GL_QUERY_RESULT, &value);
        *fields[c] = static_cast<long long>(value);
    }
    return counts;
}

void WorkCounter::finish() {
    glFinish();
}

} // namespace Platform
} // namespace Quarn
