// The texts Quillon's window shows when it starts, in each interface
// language, for the start-up probe's comparison window: the title, the bold
// captions, and every other text as a few lines in the regular face. A test
// checks that every word the window shows is here, so the comparison keeps
// drawing what the window draws.
#pragma once

#include "language.h"

#include <array>

namespace startuptexts {

struct Texts {
    const char* title;                   // in the serif title face
    const char* bold;                    // frame captions and buttons
    std::array<const char*, 7> regular;  // labels, options, box texts, header
};

inline const Texts& For(calc::Language language) {
    static const Texts chinese{
        "Quillon",
        "产品选择 参数设置 总线 关闭 计算",
        {
            "MCP2515 CAN 位时序计算",
            "TRIV-358 嵌入式CAN转串口UART模块 MCP2515 芯片",
            "波特率值 控制器晶振频率 同步跳转宽度 SJW 采样次数 误差范围",
            "125 Kbps 16 MHz 1 1 3 -1%~1%",
            "序号 CNF1 (Hex) CNF2 (Hex) CNF3 (Hex) NBT:PS:PS1:PS2",
            "采样点位置 Sampling`Points 实际波特率 Kbps 误差",
            "长度 (m) 0 环路延迟 (ns) 150 网络采样点 (%) 自动",
        },
    };
    static const Texts english{
        "Quillon",
        "Product Parameters Bus Close Calculate",
        {
            "MCP2515 CAN bit timing",
            "TRIV-358 CAN-to-UART module MCP2515 chip",
            "Bit rate Oscillator Sync jump width SJW Samples Tolerance",
            "125 kbps 16 MHz 1 1 3 -1%~1%",
            "No. CNF1 (Hex) CNF2 (Hex) CNF3 (Hex) NBT:PS:PS1:PS2",
            "Sample point Actual rate kbps Error",
            "Length (m) 0 Loop delay (ns) 150 Network SP (%) Auto",
        },
    };
    return language == calc::Language::English ? english : chinese;
}

}  // namespace startuptexts
