#pragma once

// Where a new picture for a room comes from.
enum class ImageSource
{
    Gallery,
    Camera
};
