#pragma once

#include <cstdint>

// The render hashes of the default vector (first) and of every factory preset in
// program order. Update them only for a change that is meant to alter the sound.
inline constexpr std::uint64_t expectedRenderHashes[] {
    0x05b65d321a60c331ull, // default vector
    0x05b65d321a60c331ull, // INIT
    0x7e732fe83ae116f9ull, // Kitchen At Night
    0x9223826f1be55935ull, // Adobe Wall
    0x721abd3721ff9761ull, // Wood Cabin
    0xd7ce2631c7e9e331ull, // Tiled Bathroom
    0xeb7ceff15dc7d885ull, // Garage With The Door Down
    0x9bd1339ffcd53321ull, // Drum Booth
    0xef58d7c1e4664aedull, // Stairwell
    0xc7ad5d0ade39e4e5ull, // Living Room Carpet
    0x0b140239270510a9ull, // Small Chapel
    0x4362bfed58b6ff11ull, // Concrete Basement
    0x6ce25e8f925c05a1ull, // Old Theatre
    0x27a09fc1f32d2d8dull, // Cathedral Stone
    0xdb11accf92235419ull, // Mission Church
    0xeec73afb9a5c9849ull, // Concert Hall Row Twelve
    0x42f5987e4828e809ull, // Train Station
    0xa1e486d1289c2dbdull, // Empty Gym
    0xf2e610bbf3e67ae1ull, // Silver Hall
    0xc6d04158c1122471ull, // Dark Hall
    0x800acaa707f386c5ull, // Museum At Closing
    0xb2d6896b47ea17c5ull, // Quarter Note Hall
    0xc3d59625df67a801ull, // Steel Sheet
    0x1b16ff61fe05471dull, // Vocal Plate
    0x26450ad98da3d415ull, // Snare Plate
    0x7c11ed96940f2a09ull, // Brass Plate
    0x2a000b18d0190a69ull, // Long Plate
    0x8fd820e42ea0b40dull, // Tin Roof
    0x6809a000d64111b9ull, // Warm Plate
    0xc62f15b4e793192dull, // Moving Plate
    0xb2d6896b47ea17c5ull, // Eighth Plate
    0x9c42a821e2f64ab5ull, // Mailbox
    0x8c3b27370c155d69ull, // Amp Spring
    0xdeba61bf7067f365ull, // Dub Tank
    0x0d4546529986fa61ull, // Loose Coil
    0xde368d2ea6ec7b71ull, // Kicked Spring
    0xddbe24ea6d6eb109ull, // Short Spring
    0x95ee474eedcc1969ull, // Surf Shack
    0x0b0b713770a95eb5ull, // Rusty Coil
    0x0676c98c9b725a81ull, // Spring In A Cathedral
    0xd4b67cdaac3af8f1ull, // Drip Drip
    0x09202f9928ddaa35ull, // Wide Coil
    0x595fc0d472ff8e2dull, // First Light
    0x37c6d3f24746e89dull, // Aurora
    0xd0275c60b05ade3dull, // Fifth Of Gold
    0x5b69f85db419db11ull, // Glass Organ
    0xfb5a916e9ce6d62dull, // Two Octaves Up
    0x1fc52019ae1b4131ull, // Under The Ice
    0x4406e34bf37faaadull, // Church Bells Underground
    0x2c7163a632c1f20dull, // Up And Down
    0x1992bd451cc94545ull, // Fourth Above
    0x7056069bd19787c1ull, // Snow Blind
    0x770c5576e4266fbdull, // Candle In A Window
    0xfa959f92d5b20385ull, // Monsoon Front
    0xf82d787c10a3c9e1ull, // Fjord At Night
    0xf9d73671b086f2edull, // The Whole Sky
    0x4ace32e59b905615ull, // Vapour
    0x06b729f5695c04a5ull, // Fog Bank
    0x4432876659824a75ull, // Seasick
    0x801c2ea082d47fa5ull, // Sixty Seconds
    0xb2d6896b47ea17c5ull, // Cumulus
    0x6f9fe21b831465adull, // High Desert Dusk
    0xfc3314beb5d983c5ull, // Breath On Glass
    0x4c2e1cf0f843327dull, // Cocoon
    0xd9529e51902f7601ull, // Hielo
    0x901d714318072975ull, // Glacier
    0xf42edf538b912361ull, // Frost Pad
    0xd2d597aa40657b01ull, // Frozen Lake
    0x00d40c02f778d841ull, // Ice Choir
    0x988cdde5af973795ull, // Permafrost
    0xe4e99f4507fa4b95ull, // Icicle
    0x1c7212b53bb0baddull, // Snow Over Snow
    0x0dcd59bd3fd69801ull, // Black Ice
    0xa4bf8019935244f9ull, // Thaw
    0xadb2ce44252801e1ull, // First Drops
    0xaaba090c1c1101b5ull, // July Downpour
    0x1af31f76cde8f6ddull, // Glass Rain
    0xa4284d45cb09a2d1ull, // Raindrops In Fifths
    0x5fef456f7825fcb9ull, // Pentatonic Puddles
    0x86d3e2e5f1681869ull, // Heavy Drops
    0xb2a284ca83e7ea25ull, // Static On The Roof
    0x8a5d790ceddfe341ull, // Gutter Song
    0x63d80b35c56d35edull, // Drizzle Under Light
    0x3c023247d7b81b3dull, // Long Grains
    0x607df69f07a58ef9ull, // Only The Drops
    0x9994fc26d1fe94cdull, // Dust Storm
    0x5b401eda150e516dull, // Thunderhead
    0xb2d6896b47ea17c5ull, // Distant Thunder
    0xa96754f311530f35ull, // Blown Speaker Hall
    0x40273a2972efdefdull, // Lightning Field
    0x846be721c415898dull, // Haboob
    0x10e56acf142a6aadull, // Grit Room
    0x4ac00943155c5e49ull, // Storm On The Plain
    0xcaba4e781c16f771ull, // Rumble Under
    0x92b554d317820155ull, // Burnt Spring
    0x3b47ebf23c86be95ull, // Blooming
    0x64bf586505ecc901ull, // Slow Sunrise
    0x25240e1c8c97f6a1ull, // Out Of The Way
    0xa613be107cfc31e5ull, // Vocal Space
    0x10603763d6b37c69ull, // Breathing Cloud
    0x550eb225578bcd35ull, // Gated Eighties
    0x92667a78d9c1f7fdull, // Quarter Gate
    0xcd998fa4e2816845ull, // Half Bar Wall
    0x22fc36d3a4823d0dull, // Shut Door
    0x9a01b82731356605ull, // Gated Storm
    0x8c4c0bc7d58af6c1ull, // Swell And Duck
    0xa4cce04e5d19fc41ull, // Return Hall
    0xf378bdcae65bc355ull, // Return Room
    0x1d2b49c7a90f46b5ull, // Return Plate
    0xd0227514bfe6bf39ull, // Return Spring
    0x639081e7be738ac9ull, // Return Shimmer
    0xb14bee5185bd833dull, // Return Cloud
    0xfce6bc0d92049405ull, // Return Rain
    0x5227b2682d6b4fa5ull, // Return Dub
    0x18e4bec64a2286a9ull, // Return Ducked
    0xf52379b3b1438171ull, // Return Sky
};
