#pragma once

#include "Platform/gpu/Device.h"
#include "Platform/window/HeadlessContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace QuarnTest {

/// A real OpenGL context without a window and the process-wide device on it, with a back
/// buffer of the size the test asks for. Pixels are read back as RGBA bytes, top row first.
class DeviceFixture : public ::testing::Test {
protected:
    void makeDevice(unsigned width, unsigned height) {
        m_Context.reset(new Quarn::Platform::HeadlessContext());
        m_Device.reset(new Quarn::Platform::Device(width, height));
        m_Width = width;
        m_Height = height;
    }
    void SetUp() override { makeDevice(64, 64); }
    void TearDown() override {
        m_Device.reset();
        m_Context.reset();
    }

    Quarn::Platform::Device& device() { return *m_Device; }

    /// The back buffer's pixels.
    std::vector<std::uint8_t> backBuffer() {
        std::vector<std::uint8_t> rgba;
        EXPECT_EQ(m_Device->readBackBuffer(rgba), Quarn::Platform::D3D_OK);
        return rgba;
    }
    /// Pixel (x, y) of an RGBA read-back of width `w`.
    static std::vector<int> pixel(const std::vector<std::uint8_t>& rgba, unsigned w, unsigned x, unsigned y) {
        size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    std::vector<int> backBufferPixel(unsigned x, unsigned y) { return pixel(backBuffer(), m_Width, x, y); }

    unsigned m_Width = 0;
    unsigned m_Height = 0;

private:
    std::unique_ptr<Quarn::Platform::HeadlessContext> m_Context;
    std::unique_ptr<Quarn::Platform::Device> m_Device;
};

} // namespace QuarnTest
