<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BitDrawingDialog</name>
    <message>
        <source>SVG 图像 (*.svg)</source>
        <translation>SVG images (*.svg)</translation>
    </message>
    <message>
        <source>位时序图</source>
        <translation>Bit timing</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>位时序图：%1</source>
        <translation>Bit timing: %1</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>双击进入 </source>
        <translation>Double-click to open </translation>
    </message>
    <message>
        <source>表中没有与这组值相同的行。</source>
        <translation>No row of the table has this timing.</translation>
    </message>
    <message>
        <source>要覆盖的总线长度 (m)，0 ~ %1 m。
传播段须不短于往返时间 2 × (%2 ns/m × 长度 + 环路延迟)。
留空为 %3 m。</source>
        <translation>The length of the bus to cover (m), 0 ~ %1 m.
The propagation segment must last the round trip 2 × (%2 ns/m × length + loop delay).
Empty means %3 m.</translation>
    </message>
    <message>
        <source>一个节点的环路延迟 (ns)：从 TXD 经收发器到总线再回到 RXD，
加上控制器自身的延迟，典型值 %1 ns。
按最坏情况设计时，请填收发器的最大值加控制器的延迟。</source>
        <translation>One node&apos;s loop delay (ns): from TXD through the transceiver to the bus and back to RXD,
plus the controller&apos;s own delay; typically %1 ns.
For a worst-case design, type the transceiver&apos;s maximum plus the controller&apos;s delays.</translation>
    </message>
    <message>
        <source>总线上其他节点 (网络) 使用的采样点，%1 ~ %2 %。
自动：该波特率的常用采样点。
推荐取采样点最接近它的一行；它不是表中的采样点列。</source>
        <translation>The sample point the other nodes on the bus (the network) use, %1 ~ %2 %.
Auto: the usual point for the rate.
The recommendation takes the row nearest it; it is not the table&apos;s Sample point column.</translation>
    </message>
    <message>
        <source>标志</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>分隔线</source>
        <translation>Separator</translation>
    </message>
</context>
<context>
    <name>NetworkPlanner</name>
    <message>
        <source>节点 (&amp;N)：</source>
        <translation>&amp;Nodes:</translation>
    </message>
    <message>
        <source>固定寄存器值 (空：由规划选择)</source>
        <translation>Fixed bytes (empty: planned)</translation>
    </message>
    <message>
        <source>节点列表</source>
        <translation>Nodes</translation>
    </message>
    <message>
        <source>添加节点 (&amp;A)</source>
        <translation>&amp;Add node</translation>
    </message>
    <message>
        <source>删除节点 (&amp;D)</source>
        <translation>&amp;Delete node</translation>
    </message>
    <message>
        <source>规划结果</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>复制 (&amp;O)：</source>
        <translation>C&amp;opy:</translation>
    </message>
    <message>
        <source>复制哪个节点</source>
        <translation>Which node to copy</translation>
    </message>
    <message>
        <source>C 代码</source>
        <translation>C code</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Linux 命令</source>
        <translation>Linux command</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>±%1 %</source>
        <translation>±%1 %</translation>
    </message>
    <message>
        <source>精确</source>
        <translation>exact</translation>
    </message>
    <message>
        <source>按主窗口的参数：%1 Kbps (%2)，总线 %3 m，环路延迟 %4 ns，采样点 %5</source>
        <translation>At the main window&apos;s settings: %1 kbps (%2), bus %3 m, loop delay %4 ns, sample point %5</translation>
    </message>
    <message>
        <source>这个节点自己的环路延迟；空：主窗口的环路延迟</source>
        <translation>This node&apos;s own loop delay; empty: the main window&apos;s</translation>
    </message>
    <message>
        <source>每行一个节点：名称、晶振频率 (MHz)、必须保留的寄存器值 (如 03 BC 01，可空) 和它自己的环路延迟 (ns，可空)。输入即可编辑，Insert 添加节点，Delete 删除节点。</source>
        <translation>One node a row: its name, its oscillator in MHz, the register bytes it must keep (such as 03 BC 01, or empty) and its own loop delay in ns (or empty). Type to edit; Insert adds a node, Delete removes one.</translation>
    </message>
    <message>
        <source>这个节点的时钟容差：ppm (晶振) 或 % (陶瓷谐振器)；空：±%1 ppm，普通晶振的典型值</source>
        <translation>This node&apos;s clock tolerance: ppm (a crystal) or % (a ceramic resonator); empty: ±%1 ppm, a plain crystal&apos;s typical figure</translation>
    </message>
</context>
<context>
    <name>RegisterCheck</name>
    <message>
        <source>可在任一格中粘贴整段寄存器文本：03 BC 01、0x03, 0xBC, 0x01、03BC01、C 语言的 #define 或整个头文件。</source>
        <translation>Paste a whole register text into any field: 03 BC 01, 0x03, 0xBC, 0x01, 03BC01, C #defines or a whole header.</translation>
    </message>
    <message>
        <source>解码结果</source>
        <translation>Decoded</translation>
    </message>
    <message>
        <source>把实际波特率、SJW 和采样次数填入主窗口并计算，然后在表中选中这一行</source>
        <translation>Puts the achieved rate, SJW and samples into the main window, calculates and selects this row in the table</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>晶振：%1 MHz (TRIV-358 模块固定)</source>
        <translation>Oscillator: %1 MHz (fixed on the TRIV-358 module)</translation>
    </message>
    <message>
        <source>晶振：%1 MHz (主窗口的晶振频率)</source>
        <translation>Oscillator: %1 MHz (the main window&apos;s)</translation>
    </message>
    <message>
        <source>主窗口的晶振频率“%1”无法使用：%2</source>
        <translation>The main window&apos;s oscillator “%1” cannot be used: %2</translation>
    </message>
    <message>
        <source>请输入 CNF1、CNF2、CNF3 的值。</source>
        <translation>Enter the values of CNF1, CNF2 and CNF3.</translation>
    </message>
    <message>
        <source>%1 应为一个字节：两位十六进制数 00 ~ FF。</source>
        <extracomment>Between the names of fields that hold no byte: &quot;CNF1、CNF3&quot;.</extracomment>
        <translation>%1: expected one byte, two hexadecimal digits 00 ~ FF.</translation>
    </message>
    <message>
        <source>晶振频率无法使用，无法解码。</source>
        <translation>The oscillator cannot be used, so nothing is decoded.</translation>
    </message>
    <message>
        <source>这组值符合芯片和 CAN 的所有规则。</source>
        <translation>These bytes obey every rule of the chip and of CAN.</translation>
    </message>
    <message>
        <source>这组值违反 %1 条规则：</source>
        <translation>Rules these bytes break: %1</translation>
    </message>
    <message>
        <source>先输入三个字节，并在主窗口给出可用的晶振频率。</source>
        <translation>Enter three bytes first, and a usable oscillator in the main window.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>一个字节：两位十六进制数 (00 ~ FF)，输入两位后跳到下一格；也可粘贴整段寄存器文本</source>
        <translation>One byte: two hexadecimal digits (00 ~ FF); after two digits the next field takes the keys; a whole register text can be pasted too</translation>
    </message>
    <message numerus="yes">
        <source>这组值违反 %n 条规则，传播段也不够总线所需：</source>
        <translation>
            <numerusform>These bytes break %n rule, and their propagation segment is too short for the bus:</numerusform>
            <numerusform>These bytes break %n rules, and their propagation segment is too short for the bus:</numerusform>
        </translation>
    </message>
    <message>
        <source>这组值符合芯片和 CAN 的规则，但传播段不够总线所需：</source>
        <translation>These bytes obey the rules of the chip and of CAN, but their propagation segment is too short for the bus:</translation>
    </message>
    <message>
        <source>设置：</source>
        <translation>Set:</translation>
    </message>
    <message>
        <source>文本中的各组设置</source>
        <translation>The sets of values in the text</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <extracomment>A set of a header in the chooser: its name, then its verdict.</extracomment>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>晶振：%1 MHz (设置名 %2 所说)</source>
        <translation>Oscillator: %1 MHz (as the set name %2 says)</translation>
    </message>
    <message>
        <source>这组值按设置名所说的 %1 MHz 解码，与主窗口的晶振频率不同：请先在主窗口选择该晶振。主窗口未改变。</source>
        <translation>These bytes are read at the %1 MHz their set name claims, not at the main window&apos;s oscillator: choose that oscillator in the main window first. The main window is unchanged.</translation>
    </message>
    <message>
        <source>晶振：%1</source>
        <translation>Oscillator: %1</translation>
    </message>
</context>
<context>
    <name>ResultsGrid</name>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>位时序图…</source>
        <translation>Bit timing drawing…</translation>
    </message>
</context>
</TS>
