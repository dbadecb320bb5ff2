// The network planner's texts by language: its own, and those the window's
// planner shows too, from the module's catalogue (texts.js).

import { LIMITS, SHARED } from "./texts.js";

const OWN = {
  zh: {
    hint: `每个节点一行：名称、晶振频率 (MHz)、必须保留的寄存器值 (如 03 BC 01；留空则由规划选择)、它自己的环路延迟 (ns；留空则用上面的) 、时钟容差 (ppm 或 %；留空为 ±${LIMITS.defaultClockPpm} ppm，普通晶振) 和控制器 (留空为 MCP2515；sja1000、twai、bxcan、mcp251xfd 的晶振一栏填其时钟，寄存器值按其自己的写法，如 001C；fixed 为只知速率与采样点的节点：晶振一栏填速率 kbps，寄存器值一栏填采样点，如 80% 或 80%:20tq:sjw2)。按上面的波特率、误差范围与总线规划。`,
    bytes: "固定寄存器值",
    controller: "控制器",
    nodeLabel: (n, what) => `节点 ${n} 的${what}`,
    add: "添加节点",
    remove: "删除",
    removeLabel: (n) => `删除节点 ${n}`,
  },
  en: {
    hint: `One node a row: its name, its oscillator in MHz, the register bytes it must keep (such as 03 BC 01; empty: planned), its own loop delay in ns (empty: the one above), its clock tolerance in ppm or % (empty: ±${LIMITS.defaultClockPpm} ppm, a plain crystal) and its controller (empty: MCP2515; for sja1000, twai, bxcan or mcp251xfd the oscillator cell holds its clock and the registers are given as its tools give them, such as 001C; fixed is a node known by its rate and sample point only: the oscillator cell holds the rate in kbps, the register cell the sample point, such as 80% or 80%:20tq:sjw2). Planned at the bit rate, tolerance and bus above.`,
    bytes: "Fixed bytes",
    controller: "Controller",
    nodeLabel: (n, what) => `Node ${n}: ${what}`,
    add: "Add node",
    remove: "Remove",
    removeLabel: (n) => `Remove node ${n}`,
  },
};

function withShared(own, shared) {
  return {
    ...own,
    title: shared.networkTitle,
    name: shared.nodeName,
    oscillator: shared.nodeOscillator,
    loop_delay: shared.nodeLoopDelay,
    clock: shared.nodeClock,
    scope: shared.copy,
    all: shared.allNodes,
    copyC: shared.copyC,
    copyBytes: shared.copyBytes,
    copyIpLink: shared.copyIpLink,
  };
}

export const NETWORK_TEXTS = Object.fromEntries(
  Object.entries(OWN).map(([language, own]) => [language, withShared(own, SHARED[language])]),
);
